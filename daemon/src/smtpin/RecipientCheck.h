// Refuses recipients the generation's recipient query does not know (550
// "Invalid recipient"). The bare Postmaster, which every server must take
// (RFC 5321 4.5.1), is not asked about: the downstream server answers for
// it. A query that fails
// answers that one recipient with 451 and logs a warning; the next RCPT is
// asked afresh. Counts no error.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

namespace tamrix {
namespace sorvane {
namespace policy {
class RecipientQuery;
}

namespace smtpin {

extern const log::MessageName WARNING_RECIPIENT_CHECK_ERROR;

class RecipientCheck : public EventListener {
public:
    explicit RecipientCheck(base::SharedPtr<policy::RecipientQuery> query);
    ~RecipientCheck() override;

    // smtp::SmtpEventListener
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    base::SharedPtr<policy::RecipientQuery> m_query;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
