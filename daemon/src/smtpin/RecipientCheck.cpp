/*
 * Answers each RCPT for the recipient check. The shared query decides whether the address is
 * valid. A refusal logs a notice bound with the address and the query's source. Any exception
 * turns into the generic local-error reply, with a warning naming the source and the exception
 * text. A return of 0 lets the recipient pass; 1 comes back with the reply already set on the
 * response.
 */
#include "smtpin/RecipientCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "policy/RecipientQuery.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

// Logged only from the exception handler below; it binds the message id, the query's source and
// the exception text.
TAMRIX_LOG_MESSAGE(WARNING_RECIPIENT_CHECK_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ")] Recipient check via %(" +
                       common::VAR_SMTP_QUERY_SOURCE + ") failed \"%(" + smtp::variables::VAR_SMTP_ERROR + ")\"");

RecipientCheck::RecipientCheck(base::SharedPtr<policy::RecipientQuery> query) : m_query(std::move(query)) {}

RecipientCheck::~RecipientCheck() = default;

unsigned int RecipientCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                       const Parameters&)
{
    // Tested before the try, so Postmaster never reaches the query and cannot fail on it.
    if (address.isPostmaster())
        return 0;
    try {
        if (m_query->isValidRecipient(address))
            return 0;
        // These bindings are merged with the session's through logBindings, so the notice also
        // carries the connection's values.
        base::Bindings own;
        own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
        own.set(common::VAR_SMTP_QUERY_SOURCE, m_query->source());
        log().log(common::NOTICE_INVALID_RECIPIENT, logBindings(own));
        setReply(response, SMTP_MSG_INVALID_RECIPIENT);
        return 1;
    } catch (...) {
        base::Bindings own;
        own.set(common::VAR_SMTP_QUERY_SOURCE, m_query->source());
        // Called inside the handler, where the caught exception is still the current one.
        own.set(smtp::variables::VAR_SMTP_ERROR, debug::what());
        log().log(WARNING_RECIPIENT_CHECK_ERROR, logBindings(own));
        // The local-error reply rather than the invalid-recipient one, since the address was never
        // judged.
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return 1;
    }
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
