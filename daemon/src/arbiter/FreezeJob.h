// Puts the mail into the freezing store for its recipients, to be handed
// back for reprocessing after the freeze time, and reports the freezing to
// the classification service when every recipient has FEATURE_NOC. For a
// mail that already lies in the store (thawed) it only marks each
// recipient "<freeze>" preliminary: keep it frozen. Every failure of the
// freezing or of the report becomes "<freeze>" 451 with the error's text
// for each recipient, one WARNING_FRIDGE_ERROR line and the status 2; no
// exception leaves execute. Executed once: the recipients move into the
// envelope handed to the store.
#pragma once

#include "arbiter/AddressOrder.h"
#include "arbiter/Job.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "liblog/MessageInfo.h"
#include "libnet/EmailAddress.h"
#include "libsdkbase/Types.h"
#include "libsmtp/SmtpEnvelope.h"

#include <set>
#include <string>

namespace tamrix {
namespace mime {
class Email;
}
namespace sorvane {
namespace fridge {
class FridgeProxy;
}
namespace sdk {
class SdkProxy;
}
namespace arbiter {

// "Freezing failed with error "%(error)""
extern const log::MessageName WARNING_FRIDGE_ERROR;

class FreezeJob : public Job {
public:
    FreezeJob(sdk::SdkProxy& sdk, fridge::FridgeProxy& fridge, const std::string& messageId,
              const smtp::SmtpEnvelope& envelope, base::SharedPtr<mime::Email> mail, bool thawed);
    ~FreezeJob() override;

    void addRecipient(const net::EmailAddress& recipient);
    void setFreezetime(const base::Timeout& freezetime);
    void setFreezeReason(sdkbase::types::FreezingReason reason, const std::string& detail);

    // Job
    std::int32_t execute(JobReport& report, log::Log& log) override;

private:
    void freeze();

    sdk::SdkProxy& m_sdk;
    fridge::FridgeProxy& m_fridge;
    std::string m_messageId;
    smtp::SmtpEnvelope m_envelope;
    base::SharedPtr<mime::Email> m_mail;
    bool m_thawed;
    base::Timeout m_freezetime;
    sdkbase::types::FreezingReason m_freezingReason;
    std::string m_freezingDetail;
    std::set<net::EmailAddress, AddressOrder> m_recipients;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
