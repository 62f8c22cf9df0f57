// The daemon's road to the spam engine: one scan request on the
// generation's engine, owned by one arbiter or reprocess worker for its
// whole life and reused mail after mail. It keeps each recipient's policy
// features and asks the engine on that recipient's behalf with the scan
// features they map to (spam, virus, outbreak and HI; freezing, NOC and
// spamtrap have none).
//
// scan() first runs the engine's due update, whose failure ends the scan
// before the mail is looked at; a source address that cannot be given to
// the engine (IPv6, or one that cannot be determined) is left out and never
// fails a scan. A failed update, sender or scan throws the SdkError
// subclass of the engine's failure. A recipient not added since the last
// clear() makes the per-recipient getters throw debug::Exception "SDK
// proxy: no features added for <address>". The noc reports of a scanned
// mail go to the classification database as best effort: a report that
// does not get through raises nothing.
//
// The engine outlives every adapter made on it. One thread at a time; the
// scans run on worker threads, never on a fiber.
#pragma once

#include "libsdkpp/Request.h"
#include "sdk/SdkProxy.h"

#include <map>
#include <string>

namespace tamrix {
namespace net {
class EmailAddress;
}
namespace sdkpp {
class Engine;
}
namespace sorvane {
namespace sdk {

class SvSdkProxy : public SdkProxy {
public:
    explicit SvSdkProxy(sdkpp::Engine& engine);
    ~SvSdkProxy() override;
    SvSdkProxy(const SvSdkProxy&) = delete;
    SvSdkProxy& operator=(const SvSdkProxy&) = delete;

    // sdk::SdkProxy
    void clear() override;
    void addRecipient(const net::EmailAddress& recipient,
                      const base::BitFlags<policy::Feature, 32>& features) override;
    bool hasRecipient(const net::EmailAddress& recipient) override;
    base::BitFlags<policy::Feature, 32> getFeatures(const net::EmailAddress& recipient) const override;
    void setFreezeId(const std::string& freezeId) override;
    void scan(const smtp::SmtpEnvelope& envelope, io::DiskFile& file) override;
    void scan(const smtp::SmtpEnvelope& envelope, const void* buffer, unsigned long size) override;
    std::string freezeId() const override;
    std::string scanId() const override;
    std::string sorvaneId() const override;
    std::string sorvaneId(const net::EmailAddress& recipient) const override;
    std::string detail() const override;
    std::string detail(const net::EmailAddress& recipient) const override;
    base::MailType mailType() const override;
    base::MailType mailType(const net::EmailAddress& recipient) const override;
    std::string mailingId() const override;
    std::string virusName() const override;
    void nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const override;
    void nocRemove() const override;

private:
    void prepareScan(const smtp::SmtpEnvelope& envelope);

    sdkpp::Engine& m_engine;
    sdkpp::Request m_request;
    std::map<net::EmailAddress, base::BitFlags<policy::Feature, 32>> m_recipients;
};

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
