/*
 * Refuses one recipient per call. Each RCPT builds its own bindings and asks the shared query
 * about the envelope's check address, the envelope's sender and the recipient. The query's reason
 * output then selects the notice, the error reason and the reply. A thrown query error skips all
 * of that and only warns and replies with a local error.
 */
#include "smtpin/BlacklistCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "policy/BlacklistQuery.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_BLACKLIST_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ")] Blacklist check via %(" +
                       common::VAR_SMTP_QUERY_SOURCE + ") failed \"%(" + smtp::variables::VAR_SMTP_MESSAGE + ")\"");

BlacklistCheck::BlacklistCheck(base::SharedPtr<policy::BlacklistQuery> query) : m_query(std::move(query)) {}

BlacklistCheck::~BlacklistCheck() = default;

unsigned int BlacklistCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                       const Parameters&)
{
    base::Bindings own;
    own.set(common::VAR_SMTP_QUERY_SOURCE, m_query->source());
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    const smtp::SmtpEnvelope& session = *envelope();
    // Preset to the IP reason. A query that answers true without setting the reason is therefore
    // treated as an IP listing.
    policy::BlacklistReason reason = policy::BLACKLIST_IP;
    try {
        // The reason is read only after a true answer. A false answer passes the recipient with 0.
        if (!m_query->isBlacklisted(session.peerForChecks().ip(), session.mailfrom, address, reason))
            return 0;
    } catch (...) {
        own.set(smtp::variables::VAR_SMTP_MESSAGE, debug::what());
        log().log(WARNING_BLACKLIST_ERROR, logBindings(own));
        // A failed query is logged but not passed to recordError, so it does not count as a
        // refusal.
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return 1;
    }
    // Any reason other than MAILFROM, the preset IP included, takes the IP branch.
    if (reason == policy::BLACKLIST_MAILFROM) {
        log().log(common::NOTICE_BLACKLIST_MAILFROM, logBindings(own));
        recordError(mgmt::REASON_BLACKLIST_SENDER, "RCPT");
        setReply(response, SMTP_MSG_BLACKLIST_MAILFROM);
    } else {
        log().log(common::NOTICE_BLACKLIST_IP, logBindings(own));
        recordError(mgmt::REASON_BLACKLIST_IP, "RCPT");
        setReply(response, SMTP_MSG_BLACKLIST_IP);
    }
    return 1;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
