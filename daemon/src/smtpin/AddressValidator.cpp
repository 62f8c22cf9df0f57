/*
 * mailfrom() and recipient() each build their own log bindings, a working copy of the envelope's
 * DSN extended with this command's parameters, and a single-purpose transaction. Both then hand
 * these to callOut() with a static Kind that picks the command name, replies and log messages.
 * callOut() copies the session's XCLIENT, XFORWARD, DSN and optionally HELO into the transaction
 * options, runs it through the pool, and turns a refusal into a reply chosen by the relay's status
 * class. Returns are 0 to accept and 1 to refuse the command.
 */
#include "smtpin/AddressValidator.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/Dsn.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpTransaction.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpin/SmtpMessages.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

TAMRIX_LOG_MESSAGE(WARNING_CHECK_MAILFROM_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ")] Address validation failed for mailfrom <%(" +
                       smtp::variables::VAR_SMTP_MAILFROM + ")> error \"%(" + smtp::variables::VAR_SMTP_MESSAGE +
                       ")\"");
TAMRIX_LOG_MESSAGE(WARNING_CHECK_RCPTTO_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ")] Address validation failed for recipient <%(" +
                       smtp::variables::VAR_SMTP_RCPTTO + ")> from <%(" + smtp::variables::VAR_SMTP_MAILFROM +
                       ")> error \"%(" + smtp::variables::VAR_SMTP_MESSAGE + ")\"");

// What differs between the call-out of a sender and of a recipient.
struct AddressValidator::Kind {
    // command is the name recorded with the error; the replies and notices come in pairs chosen by
    // whether the relay's code was 5xx, and failureLog is used when the pool throws.
    const char* command;
    const smtp::SmtpMessageName& permanentReply;
    const smtp::SmtpMessageName& temporaryReply;
    const log::MessageName& permanentLog;
    const log::MessageName& temporaryLog;
    const log::MessageName& failureLog;
};

AddressValidator::AddressValidator(smtp::SmtpClientPool& pool, bool useClientHelo, bool dsnOffered)
    : m_pool(pool), m_useClientHelo(useClientHelo), m_dsnOffered(dsnOffered)
{
}

AddressValidator::~AddressValidator() = default;

unsigned int AddressValidator::mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                                        const Parameters& parameters)
{
    // Built once on first use; it only refers to the reply and log message names.
    static const Kind kind = {"MAIL",
                              SMTP_MSG_CHECK_MAILFROM_PERMANENT_ERROR,
                              SMTP_MSG_CHECK_MAILFROM_TEMPORARY_ERROR,
                              common::NOTICE_CHECK_MAILFROM_PERMANENT_REJECT,
                              common::NOTICE_CHECK_MAILFROM_TEMPORARY_REJECT,
                              WARNING_CHECK_MAILFROM_ERROR};
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_MAILFROM, sender.toString());
    // A local copy, so this command's DSN parameters reach the call-out without changing the
    // envelope before the command is accepted.
    smtp::Dsn dsn = envelope()->dsn;
    // With DSN not offered, parameters are ignored but the envelope's existing DSN state is still
    // passed on.
    if (m_dsnOffered) {
        // The engine has checked these values before it asked the checks.
        for (const auto& parameter : parameters) {
            // Only RET and ENVID are read, and each sets its given bit so the transaction knows
            // which values were actually supplied.
            if (parameter.first == "RET") {
                dsn.mailfrom.ret = smtp::parseDsnReturn(parameter.second);
                dsn.mailfrom.given.set(smtp::DsnMailfrom::RET);
            } else if (parameter.first == "ENVID") {
                dsn.mailfrom.envid = smtp::parseDsnEnvelopeId(parameter.second);
                dsn.mailfrom.given.set(smtp::DsnMailfrom::ENVID);
            }
        }
    }
    // A transaction built from the sender alone, so only MAIL is tried downstream.
    smtp::SmtpTransaction transaction(sender);
    return callOut(response, transaction, kind, own, dsn);
}

unsigned int AddressValidator::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                         const Parameters& parameters)
{
    static const Kind kind = {"RCPT",
                              SMTP_MSG_CHECK_RCPTTO_PERMANENT_ERROR,
                              SMTP_MSG_CHECK_RCPTTO_TEMPORARY_ERROR,
                              common::NOTICE_CHECK_RCPTTO_PERMANENT_REJECT,
                              common::NOTICE_CHECK_RCPTTO_TEMPORARY_REJECT,
                              WARNING_CHECK_RCPTTO_ERROR};
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    smtp::Dsn dsn = envelope()->dsn;
    if (m_dsnOffered) {
        // The DSN entry for this recipient inside the copy; NOTIFY and ORCPT fill it and mark it
        // as given.
        smtp::DsnRcptto& entry = dsn.rcptto[address];
        for (const auto& parameter : parameters) {
            if (parameter.first == "NOTIFY") {
                entry.notify = smtp::parseDsnNotifications(parameter.second);
                entry.given.set(smtp::DsnRcptto::NOTIFY);
            } else if (parameter.first == "ORCPT") {
                entry.orcpt = smtp::parseDsnAddress(parameter.second);
                entry.given.set(smtp::DsnRcptto::ORCPT);
            }
        }
    }
    // The envelope's current sender together with this recipient, so the relay judges the pair as
    // a real delivery would.
    smtp::SmtpTransaction transaction(envelope()->mailfrom, address);
    return callOut(response, transaction, kind, own, dsn);
}

unsigned int AddressValidator::callOut(smtp::SmtpResponse& response, smtp::SmtpTransaction& transaction,
                                       const Kind& kind, const base::Bindings& own, const smtp::Dsn& dsn)
{
    // Requires a session envelope, which both callers also dereference.
    const smtp::SmtpEnvelope& session = *envelope();
    smtp::SmtpTransactionOptions& options = transaction.options();
    options.xclient = session.xclient;
    options.xforward = session.xforward;
    options.dsn = dsn;
    // The client's HELO name goes downstream only when configured; otherwise the transaction keeps
    // its own.
    if (m_useClientHelo)
        options.helo = session.helo;
    // Built before execute so that both the failure warning and the refusal notice carry the
    // session bindings plus the checked address.
    base::Bindings bindings = logBindings(own);
    try {
        // true means the relay accepted the address; false means it refused, and the reply is then
        // read from the transaction report.
        if (m_pool.execute(transaction))
            return 0;
    } catch (const debug::Exception& e) {
        bindings.set(smtp::variables::VAR_SMTP_MESSAGE, e.what());
        log().log(kind.failureLog, bindings);
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return 1;
    }
    const smtp::SmtpResponse& reply = transaction.report().response;
    std::string text;
    // Joins the relay's reply lines with newlines and no leading separator, e.g. "a" and "b"
    // become "a\nb".
    for (const std::string& line : reply.lines())
        text += (text.empty() ? "" : "\n") + line;
    recordError(mgmt::REASON_CALLOUT, kind.command);
    // Bound into the response so the reply template can show the relay's own text.
    response.bindings().set(smtp::variables::VAR_SMTP_MESSAGE, text);
    // Only 500 to 599 is permanent: 550 gives the permanent reply, while 452 or any other code
    // gives the temporary one.
    const bool permanent = reply.code() >= 500 && reply.code() <= 599;
    setReply(response, permanent ? kind.permanentReply : kind.temporaryReply);
    bindings.set(smtp::variables::VAR_SMTP_MESSAGE, text);
    log().log(permanent ? kind.permanentLog : kind.temporaryLog, bindings);
    return 1;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
