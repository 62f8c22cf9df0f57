/*
 * One guardline session is kept per connection. connect() opens it through the pool and stores the
 * ticket, which mailfrom, recipient, endofdata and disconnect pass back. The client and the sender
 * are kept so later stages can report them. Each stage's result goes through reply(), which either
 * lets it pass or turns it into a counted error, a notice and a reply. Exceptions from the pool go
 * to failed(), which logs a warning and, given a response, sets the local-error reply. A refusal
 * at connect returns 2 and closes; later stages return 1.
 */
#include "smtpin/GuardlineCheck.h"

#include "common/Logging.h"
#include "libbase/MailType.h"
#include "libdebug/Exception.h"
#include "libguardline/GuardlineClientPool.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/GuardlineEnvelope.h"
#include "smtpin/SmtpMessages.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

// Names under which the failing stage and its argument are bound for the warning templates below.
const std::string VAR_GUARDLINE_COMMAND = "command";
const std::string VAR_GUARDLINE_VALUE = "value";

TAMRIX_LOG_MESSAGE(WARNING_GUARDLINE_ERROR_CONNECT, common::LOG_SECTION_GUARDLINE, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_CONNECTION_ID + ")]   Guardline failed at %(" +
                       VAR_GUARDLINE_COMMAND + ") with argument %(" + VAR_GUARDLINE_VALUE + ") error \"%(" +
                       smtp::variables::VAR_SMTP_ERROR + ")\"");
TAMRIX_LOG_MESSAGE(WARNING_GUARDLINE_ERROR, common::LOG_SECTION_GUARDLINE, log::levels::WARNING,
                   "[%(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ")] Guardline failed at %(" +
                       VAR_GUARDLINE_COMMAND + ") with argument %(" + VAR_GUARDLINE_VALUE + ") error \"%(" +
                       smtp::variables::VAR_SMTP_ERROR + ")\"");

namespace {

// Shown where the service gives no value.
const char* const GUARDLINE_UNKNOWN = "<unknown>";

} // namespace

GuardlineCheck::GuardlineCheck(guardline::GuardlineClientPool& pool, const base::Timeout& sessionTimeout,
                               unsigned long connectionLimit)
    : m_pool(pool), m_sessionTimeout(sessionTimeout), m_connectionLimit(connectionLimit)
{
}

GuardlineCheck::~GuardlineCheck() = default;

// Percentage of the limit in use, truncated. 50 of 200 gives 25. 300 of 200 gives 150, since
// nothing caps it. A limit of 0 gives 0.
std::uint32_t GuardlineCheck::load(std::uint64_t connections, std::uint64_t limit)
{
    if (limit == 0)
        return 0;
    return static_cast<std::uint32_t>(static_cast<float>(connections) / static_cast<float>(limit) * 100.0f);
}

unsigned int GuardlineCheck::connect(smtp::SmtpResponse& response, const net::SocketAddress& client)
{
    m_client = client.ip();
    try {
        // Without a limit, the service's open-connection count is not read at all.
        const std::uint64_t open = m_connectionLimit == 0 ? 0 : service()->connections();
        guardline::GuardlineResult result;
        m_ticket = m_pool.onConnect(client, m_sessionTimeout, load(open, m_connectionLimit), result);
        // A false reply refuses and closes the connection.
        return reply(result, GuardlineEnvelope(m_client), response) ? 0 : 2;
    } catch (...) {
        // A pool failure at connect also closes, with the local-error reply.
        failed(&response, WARNING_GUARDLINE_ERROR_CONNECT, "connect", m_client.toString(), base::Bindings());
        return 2;
    }
}

unsigned int GuardlineCheck::mailfrom(smtp::SmtpResponse& response, const net::EmailAddress& sender,
                                      const Parameters&)
{
    // Stored before the call, so later RCPT stages report this sender even when this MAIL fails.
    m_sender = sender;
    try {
        guardline::GuardlineResult result;
        m_pool.onMailFrom(m_ticket, sender, result);
        return reply(result, GuardlineEnvelope(m_client, sender), response) ? 0 : 1;
    } catch (...) {
        base::Bindings own;
        own.set(smtp::variables::VAR_SMTP_MAILFROM, sender.toString());
        failed(&response, WARNING_GUARDLINE_ERROR, "mailfrom", sender.toString(), own);
        return 1;
    }
}

unsigned int GuardlineCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                       const Parameters&)
{
    try {
        guardline::GuardlineResult result;
        m_pool.onRcptTo(m_ticket, address, result);
        // The envelope for the recipient stage carries client, sender and recipient together.
        return reply(result, GuardlineEnvelope(m_client, m_sender, address), response) ? 0 : 1;
    } catch (...) {
        base::Bindings own;
        own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
        failed(&response, WARNING_GUARDLINE_ERROR, "recipient", address.toString(), own);
        return 1;
    }
}

unsigned int GuardlineCheck::endofdata(smtp::SmtpResponse& response)
{
    // The mail is not classified yet at this point of the chain.
    const base::MailType unclassified(base::mailtypes::MAJOR_UNKNOWN, base::mailtypes::MINOR_NORMAL);
    try {
        guardline::GuardlineResult result;
        // The verdict is not inspected here; only an exception refuses the end of data.
        m_pool.onEndOfData(m_ticket, unclassified, result);
        return 0;
    } catch (...) {
        failed(&response, WARNING_GUARDLINE_ERROR, "endofdata", "unknown", base::Bindings());
        return 1;
    }
}

void GuardlineCheck::disconnect()
{
    // Without a valid ticket there is no session to close.
    if (!m_ticket.valid())
        return;
    try {
        m_pool.onDisconnect(m_ticket);
    } catch (...) {
        // With no response, disconnect only logs the warning.
        failed(nullptr, WARNING_GUARDLINE_ERROR_CONNECT, "disconnect", m_client.toString(), base::Bindings());
    }
}

// Called only from catch blocks, where debug::what() supplies the error text.
void GuardlineCheck::failed(smtp::SmtpResponse* response, const log::MessageName& message,
                            const std::string& command, const std::string& value, base::Bindings own)
{
    const std::string error = debug::what();
    own.set(smtp::variables::VAR_SMTP_ERROR, error);
    own.set(VAR_GUARDLINE_COMMAND, command);
    own.set(VAR_GUARDLINE_VALUE, value);
    log().log(message, logBindings(own));
    if (response == nullptr)
        return;
    // The error text also goes into the reply's bindings, so the local-error reply can show it.
    response->bindings().set(smtp::variables::VAR_SMTP_ERROR, error);
    setReply(*response, smtp::SMTP_MSG_LOCAL_ERROR);
}

bool GuardlineCheck::reply(const guardline::GuardlineResult& result, const GuardlineEnvelope& sent,
                           smtp::SmtpResponse& response)
{
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_PEER, sent.client.toString());
    // Stages at or after MAILFROM carry the sender; only the RCPTTO stage carries the recipient.
    if (sent.stage >= GUARDLINE_STAGE_MAILFROM)
        own.set(smtp::variables::VAR_SMTP_MAILFROM, sent.sender.toString());
    if (sent.stage == GUARDLINE_STAGE_RCPTTO)
        own.set(smtp::variables::VAR_SMTP_RCPTTO, sent.recipient.toString());
    const bool atConnect = sent.stage == GUARDLINE_STAGE_CONNECT;
    const bool atMail = sent.stage == GUARDLINE_STAGE_MAILFROM;
    const log::MessageName* message = nullptr;
    const smtp::SmtpMessageName* key = nullptr;
    // Only a preset value. Every case that reaches the counting below sets it.
    mgmt::SmtpErrorReason reason = mgmt::REASON_GUARDLINE_THROTTLED;
    switch (result.type) {
    case guardline::VERDICT_THROTTLED:
        reason = mgmt::REASON_GUARDLINE_THROTTLED;
        // Neither connect nor MAIL means recipient. For example, a throttle at RCPT logs the
        // RCPTTO notice.
        message = atConnect ? &common::NOTICE_GUARDLINE_THROTTLED_CONNECT
                            : atMail ? &common::NOTICE_GUARDLINE_THROTTLED_MAILFROM
                                     : &common::NOTICE_GUARDLINE_THROTTLED_RCPTTO;
        key = &SMTP_MSG_GUARDLINE_THROTTLED;
        // The service's text is shown as the limit. No threshold is given, so the threshold is
        // shown as "<unknown>".
        own.set(common::VAR_SMTP_THROTTLE_LIMIT, result.text);
        own.set(common::VAR_SMTP_THROTTLE_THRESHOLD, GUARDLINE_UNKNOWN);
        response.bindings().set(common::VAR_SMTP_THROTTLE_LIMIT, result.text);
        response.bindings().set(common::VAR_SMTP_THROTTLE_THRESHOLD, GUARDLINE_UNKNOWN);
        break;
    case guardline::VERDICT_BLACKLISTED:
        reason = mgmt::REASON_GUARDLINE_BLACKLISTED;
        message = atConnect ? &common::NOTICE_GUARDLINE_BLACKLISTED_CONNECT
                            : atMail ? &common::NOTICE_GUARDLINE_BLACKLISTED_MAILFROM
                                     : &common::NOTICE_GUARDLINE_BLACKLISTED_RCPTTO;
        key = &SMTP_MSG_GUARDLINE_BLACKLISTED;
        break;
    case guardline::VERDICT_INVALID:
        reason = mgmt::REASON_GUARDLINE_INVALID;
        // Uses the RCPTTO notice at whatever stage the verdict arrives.
        message = &common::NOTICE_GUARDLINE_INVALID_RCPTTO;
        key = &SMTP_MSG_GUARDLINE_INVALID;
        break;
    case guardline::VERDICT_HIGHLOAD:
        reason = mgmt::REASON_GUARDLINE_HIGHLOAD;
        message = &common::NOTICE_GUARDLINE_HIGHLOAD;
        key = &SMTP_MSG_GUARDLINE_HIGHLOAD;
        break;
    case guardline::VERDICT_GREYLISTED:
        reason = mgmt::REASON_GUARDLINE_GREYLISTED;
        // A greylist at MAIL also takes the RCPTTO notice.
        message = atConnect ? &common::NOTICE_GUARDLINE_GREYLISTED_CONNECT
                            : &common::NOTICE_GUARDLINE_GREYLISTED_RCPTTO;
        key = &SMTP_MSG_GUARDLINE_GREYLISTED;
        break;
    // An error verdict is logged but not counted. It gets the local-error reply and returns false,
    // so the stage refuses, and at connect the connection closes.
    case guardline::VERDICT_ERROR:
        own.set(smtp::variables::VAR_SMTP_ERROR, result.text);
        own.set(VAR_GUARDLINE_COMMAND, GUARDLINE_UNKNOWN);
        own.set(VAR_GUARDLINE_VALUE, GUARDLINE_UNKNOWN);
        log().log(WARNING_GUARDLINE_ERROR, logBindings(own));
        response.bindings().set(smtp::variables::VAR_SMTP_ERROR, result.text);
        setReply(response, smtp::SMTP_MSG_LOCAL_ERROR);
        return false;
    default:
        // Accepted, and every verdict this check does not know.
        return true;
    }
    // The error is filed under the stage's command name, as toSmtpCommand gives it.
    recordError(reason, toSmtpCommand(sent.stage));
    log().log(*message, logBindings(own));
    setReply(response, *key);
    return false;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
