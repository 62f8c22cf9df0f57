// What the mail disposition asks of the spam engine for one mail at a time:
// the recipients to scan with their policy features, one scan of the
// spooled message, then per mail and per recipient the classification, the
// ids and the detail code for logs, headers and the freezing decision, and
// the reports to the classification service after a freeze or a thaw.
// Each arbiter and reprocess worker owns one; it is never shared between
// threads. Calling order per mail: clear(); setFreezeId() for a thawed
// mail; addRecipient() for each recipient to scan; one scan(); then the
// getters. A scan failure, and a getter asked for a recipient never added,
// throw.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libbase/Virtual.h"
#include "libsdkbase/Types.h"
#include "policy/Feature.h"

#include <string>

namespace tamrix {
namespace io {
class DiskFile;
}
namespace net {
class EmailAddress;
}
namespace smtp {
class SmtpEnvelope;
}
namespace sorvane {
namespace sdk {

class SdkProxy : public base::Virtual {
public:
    ~SdkProxy() override = default;

    virtual void clear() = 0;
    virtual void addRecipient(const net::EmailAddress& recipient,
                              const base::BitFlags<policy::Feature, 32>& features) = 0;
    virtual bool hasRecipient(const net::EmailAddress& recipient) = 0;
    // Throws for a recipient not added since the last clear().
    virtual base::BitFlags<policy::Feature, 32> getFeatures(const net::EmailAddress& recipient) const = 0;
    virtual void setFreezeId(const std::string& freezeId) = 0;
    virtual void scan(const smtp::SmtpEnvelope& envelope, io::DiskFile& file) = 0;
    virtual void scan(const smtp::SmtpEnvelope& envelope, const void* buffer, unsigned long size) = 0;
    virtual std::string freezeId() const = 0;
    virtual std::string scanId() const = 0;
    virtual std::string sorvaneId() const = 0;
    virtual std::string sorvaneId(const net::EmailAddress& recipient) const = 0;
    virtual std::string detail() const = 0;
    virtual std::string detail(const net::EmailAddress& recipient) const = 0;
    virtual base::MailType mailType() const = 0;
    virtual base::MailType mailType(const net::EmailAddress& recipient) const = 0;
    virtual std::string mailingId() const = 0;
    virtual std::string virusName() const = 0;
    virtual void nocInsert(sdkbase::types::FreezingReason reason, const std::string& text) const = 0;
    virtual void nocRemove() const = 0;
};

} // namespace sdk
} // namespace sorvane
} // namespace tamrix
