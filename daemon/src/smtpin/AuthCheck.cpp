/*
 * auth() sends the client's credentials downstream through an AuthCommand run on the pool. A true
 * result accepts with 0. A false result, or an SmtpCommandFailed naming AUTH, goes to refuse(),
 * which returns 1. Any other exception goes to fail(), which returns 2. The reason logged on
 * refusal is the first line of the engine's prepared response, never the credentials.
 */
#include "smtpin/AuthCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpCommandFailed.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpin/AuthCommand.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_AUTH_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_CONNECTION_ID + ")]   Authentication failed for \"%(" +
                       smtp::variables::VAR_SMTP_AUTHCID + ")\" error \"%(" + smtp::variables::VAR_SMTP_ERROR +
                       ")\"");

AuthCheck::AuthCheck(smtp::SmtpClientPool& pool) : m_pool(pool) {}

AuthCheck::~AuthCheck() = default;

unsigned int AuthCheck::auth(smtp::SmtpResponse& response, const smtp::Auth& auth)
{
    // The engine's last reply (a challenge of the exchange) is what the
    // log line can show: the pool does not hand back the downstream reply.
    const std::string prepared = response.lines().empty() ? std::string() : response.lines().front();
    AuthCommand command(auth);
    try {
        if (m_pool.execute(command))
            return 0;
    } catch (const smtp::SmtpCommandFailed& e) {
        // A failure in another command on the downstream connection means the relay itself failed,
        // not that the credentials were wrong.
        if (e.command() != "AUTH")
            return fail(response, e.what());
        return refuse(response, prepared);
    } catch (...) {
        return fail(response, debug::what());
    }
    // execute() returned false without throwing, which is treated like a downstream AUTH refusal.
    return refuse(response, prepared);
}

unsigned int AuthCheck::refuse(smtp::SmtpResponse& response, const std::string& reason)
{
    // Counted as an authentication failure on AUTH; the session stays open.
    recordError(mgmt::REASON_AUTH_FAILED, "AUTH");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_MESSAGE, reason);
    log().log(common::NOTICE_AUTH_FAILED, logBindings(own));
    setReply(response, smtp::SMTP_MSG_AUTH_FAILED);
    return 1;
}

unsigned int AuthCheck::fail(smtp::SmtpResponse& response, const std::string& error)
{
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_ERROR, error);
    log().log(WARNING_AUTH_ERROR, logBindings(own));
    // Bound into the response too, so the local-error reply can show the error text.
    response.bindings().set(smtp::variables::VAR_SMTP_ERROR, error);
    setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
    return 2;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
