// Refuses a recipient when the generation's blacklist query lists the
// client (judged under the address XCLIENT announced) or the sender for
// it: 550 "Ip is blacklisted" or "Mailfrom is blacklisted". Asked once per
// RCPT; a failing query refuses that recipient with 451 and a warning, and
// the next RCPT is asked afresh.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

namespace tamrix {
namespace sorvane {
namespace policy {
class BlacklistQuery;
}

namespace smtpin {

extern const log::MessageName WARNING_BLACKLIST_ERROR;

class BlacklistCheck : public EventListener {
public:
    explicit BlacklistCheck(base::SharedPtr<policy::BlacklistQuery> query);
    ~BlacklistCheck() override;

    // smtp::SmtpEventListener
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    base::SharedPtr<policy::BlacklistQuery> m_query;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
