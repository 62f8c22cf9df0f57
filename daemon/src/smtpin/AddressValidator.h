// Address call-outs: every MAIL and every RCPT is tried on the downstream
// relay in a transaction of its own without data (MAIL alone, or MAIL with
// the current sender and RCPT with this recipient), carrying the client's
// XCLIENT and XFORWARD attributes and the DSN parameters (with DSN offered:
// those of the envelope and those of the command being checked, which the
// envelope holds only once every check accepted it), and with the client's
// HELO name when asked to. A 2xx passes; a 5xx refuses with 550,
// anything else with 450, both showing the relay's reply text. A relay that
// cannot be reached or fails refuses with 451 and a warning. Given the
// relay pool, which outlives the check and parks only the calling fiber.
#pragma once

#include "liblog/MessageInfo.h"
#include "smtpin/EventListener.h"

namespace tamrix {
namespace smtp {
struct Dsn;
class SmtpClientPool;
class SmtpTransaction;
} // namespace smtp

namespace sorvane {
namespace smtpin {

extern const log::MessageName WARNING_CHECK_MAILFROM_ERROR;
extern const log::MessageName WARNING_CHECK_RCPTTO_ERROR;

class AddressValidator : public EventListener {
public:
    AddressValidator(smtp::SmtpClientPool& pool, bool useClientHelo, bool dsnOffered);
    ~AddressValidator() override;

    // smtp::SmtpEventListener
    using smtp::SmtpEventListener::mailfrom;
    unsigned int mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                          const Parameters& parameters) override;
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;

private:
    struct Kind;
    unsigned int callOut(smtp::SmtpResponse& response, smtp::SmtpTransaction& transaction, const Kind& kind,
                         const base::Bindings& own, const smtp::Dsn& dsn);

    smtp::SmtpClientPool& m_pool;
    const bool m_useClientHelo;
    const bool m_dsnOffered;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
