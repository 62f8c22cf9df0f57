/*
 * Runs one outbound delivery and maps its outcome back onto envelope recipients. The setters only
 * fill fields; execute() sends through the pool or the server, whichever was set last. It then
 * writes report entries, logs one line per target and recipient pair, and derives a status from
 * the worst reply class. m_targets holds each address sent to once, m_targetMap links targets to
 * the recipients they serve, and report entries are keyed by recipient.
 */
#include "arbiter/SendmailJob.h"

#include "arbiter/ArbiterStatus.h"
#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "libmime/Email.h"
#include "libsmtp/SmtpDeliveryReport.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/SmtpTransaction.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpout/SmtpOutProxy.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace arbiter {

// Logged once when sending throws; the pool in it is the one bound just before sending.
TAMRIX_LOG_MESSAGE(WARNING_DELIVERY_ERROR, common::LOG_SECTION_RELAY, log::levels::WARNING,
                   "Delivery failed mail %(" + smtp::variables::VAR_SMTP_MESSAGE_ID + ") via %(" +
                       common::VAR_RELAY_POOL + ") error \"%(" + log::VAR_ERROR + ")\"");

namespace {

const char* const COMMAND_DATA_END = "DATA END";
const char* const COMMAND_RCPT_TO = "RCPT TO";
const char* const COMMAND_SEND = "<send>";
// The temporary failure code every recipient gets when sending throws, so the mail can be tried
// again.
const unsigned int SEND_FAILURE_CODE = 451;

// How strongly a reply class speaks against a recipient, for keeping the
// decisive reply and for the job's status: a temporary failure above a
// refusal, since it must reach the sender as one (a retry may still
// deliver), and a refusal above acceptance.
int weight(SmtpResponseType type)
{
    switch (type) {
    case SmtpResponseType::PRELIMINARY:
        return 0;
    case SmtpResponseType::OK:
        return 1;
    case SmtpResponseType::REJECT:
        return 2;
    case SmtpResponseType::INTERMEDIATE:
        return 3;
    case SmtpResponseType::TEMPFAIL:
        return 4;
    }
    // Any value outside the five classes ends in debug::fail.
    debug::fail(__FILE__, __LINE__, "invalid SMTP response type");
}

// Lines "a" and "b" give "a b"; no lines give an empty string.
std::string joinLines(const std::list<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty())
            text += ' ';
        text += line;
    }
    return text;
}

} // namespace

SendmailJob::SendmailJob(smtpout::SmtpOutProxy& smtpOut, base::SharedPtr<mime::Email> mail)
    : m_smtpOut(smtpOut), m_mail(mail)
{
    TAMRIX_ASSERT(!mail.empty());
}

SendmailJob::~SendmailJob() = default;

// Pool and server exclude each other: each setter clears the other, so the last call decides the
// route.
void SendmailJob::setPool(const std::string& pool)
{
    TAMRIX_ASSERT(!pool.empty());
    m_pool = pool;
    m_server = net::HostPort();
}

void SendmailJob::setServer(const net::HostPort& server)
{
    TAMRIX_ASSERT(!server.host().empty() && server.port() != 0);
    m_pool.clear();
    m_server = server;
}

void SendmailJob::setMailfrom(const net::EmailAddress& mailfrom)
{
    m_mailfrom = mailfrom;
}

void SendmailJob::addRecipient(const net::EmailAddress& target, const net::EmailAddress& recipient)
{
    m_targets.insert(target);
    // The set keeps each target once for the transaction, while the map keeps its link to this
    // recipient for the report.
    m_targetMap.insert(std::make_pair(target, recipient));
}

void SendmailJob::setHelo(const std::string& helo)
{
    m_options.helo = helo;
}

void SendmailJob::setXclient(const smtp::Xclient& xclient)
{
    m_options.xclient = xclient;
}

void SendmailJob::setXforward(const smtp::Xforward& xforward)
{
    m_options.xforward = xforward;
}

void SendmailJob::setDsn(const smtp::Dsn& dsn)
{
    m_options.dsn = dsn;
}

// Delivery comes first, so the log lines and the status read the entries it wrote.
std::int32_t SendmailJob::execute(JobReport& report, log::Log& log)
{
    deliverMessage(report, log);
    logReport(report, log);
    return getFinalStatus(report);
}

void SendmailJob::deliverMessage(JobReport& report, log::Log& log)
{
    try {
        const smtp::SmtpTransaction::Recipients targets(m_targets.begin(), m_targets.end());
        smtp::SmtpTransaction transaction(m_mailfrom, targets, *m_mail);
        // The options are moved into the transaction and reset, so a second execute would send
        // none of them.
        transaction.options() = std::move(m_options);
        m_options = smtp::SmtpTransactionOptions();
        // An empty pool sends to m_server; the route is bound in the log for the warning below and
        // the later delivery lines.
        if (!m_pool.empty()) {
            log.bindings().set(common::VAR_RELAY_POOL, m_pool);
            m_smtpOut.execute(transaction, m_pool);
        } else {
            log.bindings().set(common::VAR_RELAY_POOL, m_server.host() + ":" + std::to_string(m_server.port()));
            m_smtpOut.execute(transaction, m_server);
        }
        // Reached only when the send returned; an exception skips it and fills every entry from
        // the error instead.
        updateReport(report, transaction.report());
    } catch (...) {
        const std::string error = debug::what();
        updateReport(report, error);
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, error);
        log.log(WARNING_DELIVERY_ERROR, bindings);
    }
}

void SendmailJob::updateReport(JobReport& report, const smtp::SmtpDeliveryReport& delivery) const
{
    // An empty command in the delivery report is recorded as DATA END.
    const std::string command = delivery.command.empty() ? std::string(COMMAND_DATA_END) : delivery.command;
    // Entries are weighed in a fresh report and then copied over whole. A recipient's entry from
    // an earlier job is therefore replaced, not weighed against.
    JobReport fresh;
    // Refused targets get their own RCPT TO reply; every other target gets the transaction's final
    // reply.
    for (const auto& refused : delivery.rejected)
        updateReportEntry(fresh, refused.first, refused.second, delivery.server, COMMAND_RCPT_TO);
    for (const net::EmailAddress& target : m_targets) {
        if (delivery.rejected.find(target) == delivery.rejected.end())
            updateReportEntry(fresh, target, delivery.response, delivery.server, command);
    }
    // Recipients not in fresh keep their entries untouched.
    for (const auto& entry : fresh)
        report[entry.first] = entry.second;
}

void SendmailJob::updateReportEntry(JobReport& report, const net::EmailAddress& target,
                                    const smtp::SmtpResponse& reply, const net::SocketAddress& relay,
                                    const std::string& command) const
{
    const auto range = m_targetMap.equal_range(target);
    TAMRIX_ASSERT(range.first != range.second);
    // The reply type matches the enum by value; for example, 550 gives 4 (REJECT) and 451 gives 3
    // (TEMPFAIL).
    SmtpResponseType type = static_cast<SmtpResponseType>(reply.type());
    // A 1xx reply to a command is no acceptance: the mail was not taken.
    if (type == SmtpResponseType::PRELIMINARY)
        type = SmtpResponseType::TEMPFAIL;
    for (auto pair = range.first; pair != range.second; ++pair) {
        JobReportEntry& entry = report[pair->second];
        // A recipient already filled in this pass keeps its reply unless the new class weighs
        // more, and equal weights keep the first. For example, a 250 after a 451 is skipped, while
        // a 451 after a 550 replaces it.
        if (!entry.command.empty() && weight(entry.responseType) >= weight(type))
            continue;
        entry.relay = relay;
        entry.command = command;
        entry.responseCode = reply.code();
        entry.responseType = type;
        entry.responseText = joinLines(reply.lines());
    }
}

// Every recipient gets the same 451 temporary failure with the error text and an empty relay
// address, overwriting any earlier entry.
void SendmailJob::updateReport(JobReport& report, const std::string& error) const
{
    for (const auto& pair : m_targetMap) {
        JobReportEntry& entry = report[pair.second];
        entry.relay = net::SocketAddress();
        entry.command = COMMAND_SEND;
        entry.responseType = SmtpResponseType::TEMPFAIL;
        entry.responseCode = SEND_FAILURE_CODE;
        entry.responseText = error;
    }
}

// Takes the heaviest reply class over this job's recipients. The result is OK only when all
// entries are OK or none exist; REJECT gives a permanent error, and INTERMEDIATE or TEMPFAIL a
// temporary one. For example, 250 and 550 give PERMANENT_ERROR, and adding a 451 gives
// TEMPORARY_ERROR.
std::int32_t SendmailJob::getFinalStatus(const JobReport& report) const
{
    SmtpResponseType worst = SmtpResponseType::OK;
    for (const auto& pair : m_targetMap) {
        const auto found = report.find(pair.second);
        if (found != report.end() && weight(found->second.responseType) > weight(worst))
            worst = found->second.responseType;
    }
    switch (worst) {
    case SmtpResponseType::OK:
        return ACCEPT;
    case SmtpResponseType::REJECT:
        return PERMANENT_ERROR;
    default:
        return TEMPORARY_ERROR;
    }
}

// Logs one line per target and recipient pair, with the target as RCPT TO and the recipient as the
// original. A recipient reached through two targets is logged twice with the same entry, and pairs
// with no entry are skipped.
void SendmailJob::logReport(const JobReport& report, const log::Log& log) const
{
    for (const auto& pair : m_targetMap) {
        const auto found = report.find(pair.second);
        if (found == report.end())
            continue;
        const JobReportEntry& entry = found->second;
        base::Bindings bindings;
        bindings.set(common::VAR_RELAY, entry.relay.toString());
        bindings.set(common::VAR_RELAY_IP, entry.relay.ip().toString());
        bindings.set(common::VAR_RELAY_PORT, std::to_string(entry.relay.port()));
        bindings.set(common::VAR_SMTP_CODE, std::to_string(entry.responseCode));
        bindings.set(log::VAR_MESSAGE, entry.responseText);
        bindings.set(smtp::variables::VAR_SMTP_RCPTTO, pair.first.toString());
        bindings.set(common::VAR_RELAY_ORIGINAL_RCPTTO, pair.second.toString());
        log.log(entry.responseType == SmtpResponseType::OK ? common::NOTICE_RELAY_DELIVERY
                                                            : common::NOTICE_RELAY_DELIVERY_FAILED,
                bindings);
    }
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
