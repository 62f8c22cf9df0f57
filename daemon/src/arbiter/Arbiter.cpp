/*
 * Decides what happens to each recipient of one received or thawed mail, then runs the resulting
 * jobs and turns their report into one SMTP status and reply. process() measures and rewinds the
 * spool, then calls processMail(). processMail() parses the mail and lets the adapter scan it. It
 * then sorts recipients into local, unscanned, scanned or scan-error paths, each handing
 * per-recipient action lists to m_processor. The jobs that m_processor queues are then executed in
 * order, each filling the per-recipient JobReport. reprocess() runs the same path for a frozen
 * mail and uses the report to drop recipients that are finished and to tell whether the mail was
 * frozen again.
 */
#include "arbiter/Arbiter.h"

#include "arbiter/Job.h"
#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libbase/DateTime.h"
#include "libbase/TimeOfDay.h"
#include "libbase/Timezone.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/Buffer.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "libio/SpoolerConfig.h"
#include "fridge/FridgeProxy.h"
#include "libio/posix/DiskFile.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libmime/DeviceStore.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libsdkbase/HeaderTexts.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/SmtpVariables.h"
#include "policy/FeatureQuery.h"
#include "policy/HasMailActionType.h"
#include "policy/IpBlockQuery.h"
#include "policy/MailActionQuery.h"
#include "sdk/SdkProxy.h"

#include <algorithm>

namespace tamrix {
namespace sorvane {
namespace arbiter {

namespace {

// Wraps a variable name as a placeholder, e.g. "command" becomes "%(command)", which the log
// messages below fill from the binding of that name set before logging.
std::string arbiterVar(const std::string& name)
{
    return "%(" + name + ")";
}

const std::string ARBITER_MESSAGE_ID = "[" + arbiterVar(smtp::variables::VAR_SMTP_MESSAGE_ID) + "]";
const std::string ARBITER_FROM = "from <" + arbiterVar(smtp::variables::VAR_SMTP_MAILFROM) + ">";
const std::string ARBITER_TO = "to <" + arbiterVar(smtp::variables::VAR_SMTP_RCPTTO) + ">";
const std::string ARBITER_BY = "by " + arbiterVar(smtp::variables::VAR_SMTP_PEER);
const std::string ARBITER_ERROR = "error \"" + arbiterVar(log::VAR_ERROR) + "\"";

const std::string VAR_ARBITER_COMMAND = "command";
const std::string VAR_ARBITER_RESPONSE_TYPE = "response-type";
const char* const NONE_TEXT = "<none>";
// Response code put into every failure entry, whose type is always TEMPFAIL.
const std::uint32_t ARBITER_FAILURE_CODE = 451;
// Nesting of MIME parts beyond which a mail is not taken apart further.
const unsigned int MAX_MIME_DEPTH = 100;
const char* const TIDMARK = "X-tidmark";

} // namespace

TAMRIX_LOG_MESSAGE(WARNING_ARBITER_SCAN_ERROR, common::LOG_SECTION_ARBITER, log::levels::WARNING,
                   ARBITER_MESSAGE_ID + " Scan failed for mail " + ARBITER_FROM + " " + ARBITER_BY + " " +
                       ARBITER_ERROR);
TAMRIX_LOG_MESSAGE(WARNING_ARBITER_ACTION_QUERY_ERROR, common::LOG_SECTION_ARBITER, log::levels::WARNING,
                   ARBITER_MESSAGE_ID + " Action query failed for mail " + ARBITER_FROM + " " + ARBITER_TO +
                       " " + ARBITER_BY + " via " + arbiterVar(common::VAR_SMTP_QUERY_SOURCE) + " " +
                       ARBITER_ERROR);
TAMRIX_LOG_MESSAGE(DEBUG_ARBITER_REPORT, common::LOG_SECTION_ARBITER, log::levels::DEBUG,
                   ARBITER_MESSAGE_ID + " Job report for mail  " + ARBITER_FROM + " " + ARBITER_TO + " " +
                       ARBITER_BY + " response " + arbiterVar(VAR_ARBITER_RESPONSE_TYPE) + " command " +
                       arbiterVar(VAR_ARBITER_COMMAND) + " message \"" + arbiterVar(log::VAR_ERROR) + "\"");
TAMRIX_LOG_MESSAGE(WARNING_ARBITER_IP_BLOCK_ERROR, common::LOG_SECTION_ARBITER, log::levels::WARNING,
                   "Ip block query failed for  mail " + arbiterVar(smtp::variables::VAR_SMTP_MESSAGE_ID) +
                       " " + ARBITER_FROM + " " + ARBITER_BY + " " + ARBITER_ERROR);

const char* const ARBITER_AD_TEXT = "Categorized by tamrix Sorvane (R) https://www.tamrix.com/sorvane";
const char* const ARBITER_ABORTED_TEXT = "Requested action aborted: error in processing";

namespace {

typedef MailActionProcessor::MailActions MailActions;

// Builds the relay option flags for the processor from the config; a flag is set only when its
// config switch is on.
base::BitFlags<RelayOption, 32> relayOptionsOf(const ArbiterConfig& config)
{
    base::BitFlags<RelayOption, 32> options;
    if (config.autoXforward)
        options.set(AUTO_XFORWARD);
    if (config.autoXclient)
        options.set(AUTO_XCLIENT);
    return options;
}

base::MailType majorMailType(base::mailtypes::MajorType major)
{
    return base::MailType(major, base::mailtypes::MINOR_NORMAL);
}

std::string lowerText(const base::MailType& type)
{
    return type.toString(base::STYLE_LOWERCASE);
}

std::string orNone(const std::string& text)
{
    return text.empty() ? std::string(NONE_TEXT) : text;
}

// Each header is removed before it is added again, so headers of these names already in the
// incoming mail are replaced rather than repeated; the %-codes are left for m_processor.expand to
// fill.
MailActions getRequiredMailActions()
{
    return {
        policy::RemoveHeader("X-tidmark-ID"),      policy::RemoveHeader("X-tidmark-type"),
        policy::RemoveHeader("X-tidmark-size"),    policy::AddHeader("X-tidmark-ID", "%x"),
        policy::AddHeader("X-tidmark-type", "%t"), policy::AddHeader("X-tidmark-size", "%z"),
        policy::RemoveHeader("X-tidmark-Ad"),      policy::AddHeader("X-tidmark-Ad", ARBITER_AD_TEXT),
    };
}

// A virus gets its own long header text carrying %v; every other type takes the SDK's standard
// long text.
std::string toLongHeader(const base::MailType& type)
{
    if (type.major == base::mailtypes::MAJOR_DANGEROUS && type.minor == base::mailtypes::MINOR_VIRUS)
        return "This mail contains the virus: %v";
    return sdkbase::toLongHeader(type);
}

// Removes any existing classification header first so the mail ends up with just the long and the
// short one added here.
MailActions classificationHeaders(const base::MailType& type)
{
    return {
        policy::RemoveHeader(TIDMARK),
        policy::AddHeader(TIDMARK, toLongHeader(type)),
        policy::AddHeader(TIDMARK, sdkbase::toShortHeader(type)),
    };
}

// Fallback actions used when the policy query returns nothing for a type. Minor types are checked
// first: several only substitute a major type, which getMailActions then follows with a new query.
// For example, spam/advertisement yields SubstituteType(spam/normal); on the next round, minor
// normal falls through to the major switch, which gives headers plus Deliver.
MailActions getDefaultMailActions(const base::MailType& type)
{
    using namespace base::mailtypes;
    switch (type.minor) {
    case MINOR_EMPTY:
    case MINOR_ADVERTISEMENT:
    case MINOR_PORNOGRAPHY:
        return {policy::SubstituteType(majorMailType(MAJOR_SPAM))};
    case MINOR_ALMOST_EMPTY:
    case MINOR_EMPTY_BODY:
    case MINOR_BOUNCE:
        return {policy::SubstituteType(majorMailType(MAJOR_CLEAN))};
    case MINOR_VIRUS: {
        MailActions actions = classificationHeaders(type);
        actions.push_back(policy::RewriteSubject("[Sorvane warning, virus: %v] %s"));
        actions.push_back(policy::Deliver());
        return actions;
    }
    case MINOR_ATTACHMENT:
    case MINOR_CODE:
    case MINOR_IFRAME:
    case MINOR_VIRUS_OUTBREAK:
        return {policy::SubstituteType(majorMailType(MAJOR_DANGEROUS))};
    default:
        break;
    }
    switch (type.major) {
    case MAJOR_SUSPECT:
        return {policy::SubstituteType(majorMailType(MAJOR_CLEAN))};
    case MAJOR_CLEAN:
    case MAJOR_SPAM:
    case MAJOR_BULK:
    case MAJOR_DANGEROUS: {
        MailActions actions = classificationHeaders(type);
        actions.push_back(policy::Deliver());
        return actions;
    }
    case MAJOR_UNKNOWN:
        TAMRIX_FAIL("unknown major mail type");
    default:
        TAMRIX_FAIL("invalid major mail type %d", static_cast<int>(type.major));
    }
}

// The classification code: what follows the last "-" of the id.
std::string classificationCode(const std::string& id)
{
    const std::string::size_type dash = id.rfind('-');
    return dash == std::string::npos ? id : id.substr(dash + 1);
}

// Linear lookup of the classification code in a fixed table; a code not in the table gives
// FREEZING_REASON_UNKNOWN.
sdkbase::types::FreezingReason freezingReasonOf(const std::string& code)
{
    using namespace sdkbase::types;
    static const struct {
        const char* code;
        FreezingReason reason;
    } reasons[] = {
        {"1", FREEZING_REASON_SIM_COUNT},        {"2", FREEZING_REASON_LINK_COUNT},
        {"19", FREEZING_REASON_STRUCTURE_COUNT}, {"3", FREEZING_REASON_SIM_BLOCK},
        {"10", FREEZING_REASON_LINK_BLOCK},      {"20", FREEZING_REASON_STRUCTURE_BLOCK},
        {"21", FREEZING_REASON_SENDER_MISMATCH},
    };
    for (const auto& entry : reasons) {
        if (code == entry.code)
            return entry.reason;
    }
    return FREEZING_REASON_UNKNOWN;
}

MailActions toActionList(const std::vector<policy::MailAction>& actions)
{
    return MailActions(actions.begin(), actions.end());
}

// Pairs each arbiter status with the report response type whose text may explain it; any other
// status matches nothing.
bool fitsStatus(SmtpResponseType type, std::int32_t status)
{
    switch (status) {
    case ACCEPT:
        return type == SmtpResponseType::OK;
    case TEMPORARY_ERROR:
        return type == SmtpResponseType::TEMPFAIL;
    case PERMANENT_ERROR:
        return type == SmtpResponseType::REJECT;
    default:
        return false;
    }
}

// Returns the text of the first report entry whose type fits the status. Entries with no command,
// with an internal command marker starting with '<' (as failureEntry and the fridge use) or with
// no text are skipped. With no match, "OK" is used for ACCEPT and the abort text for anything
// else.
std::string replyText(const JobReport& report, std::int32_t status)
{
    for (const auto& entry : report) {
        const JobReportEntry& e = entry.second;
        // Types are compared numerically, so any value above REJECT counts as invalid.
        if (static_cast<std::int32_t>(e.responseType) > static_cast<std::int32_t>(SmtpResponseType::REJECT))
            TAMRIX_FAIL("invalid SMTP response type");
        if (e.command.empty() || e.command[0] == '<' || e.responseText.empty())
            continue;
        if (fitsStatus(e.responseType, status))
            return e.responseText;
    }
    return status == ACCEPT ? "OK" : ARBITER_ABORTED_TEXT;
}

// Report entry for an internal failure; the command starts with '<', so replyText never shows its
// text to the client.
JobReportEntry failureEntry(const char* command, const std::string& text)
{
    JobReportEntry entry;
    entry.command = command;
    entry.responseType = SmtpResponseType::TEMPFAIL;
    entry.responseCode = ARBITER_FAILURE_CODE;
    entry.responseText = text;
    return entry;
}

} // namespace

// m_processor gets the freeze time and relay options from the config; the three query objects are
// shared, while the SDK, fridge and outbound proxies are only referenced and must outlive the
// arbiter.
Arbiter::Arbiter(const ArbiterConfig& config, const log::Log& log,
                 base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                 base::SharedPtr<policy::FeatureQuery> featureQuery,
                 base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, sdk::SdkProxy& sdk,
                 smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt,
                 Clock clock)
    : m_config(config),
      m_log(log),
      m_mailActionQuery(mailActionQuery),
      m_featureQuery(featureQuery),
      m_ipBlockQuery(ipBlockQuery),
      m_sdk(sdk),
      m_fridge(fridge),
      m_processor(sdk, smtpOut, fridge, config.freezeTime, relayOptionsOf(config)),
      m_monitor(mgmt),
      m_nofilter(m_config.nofilter),
      m_clock(clock)
{}

ArbiterStatus Arbiter::process(const smtp::SmtpEnvelope& envelope, base::SharedPtr<io::SpoolDevice> spool,
                               smtp::SmtpResponse& response)
{
    return process(envelope, *spool, response);
}

// Entry for a newly received mail: an empty freezeId tells processMail that it does not come from
// the fridge.
ArbiterStatus Arbiter::process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                               smtp::SmtpResponse& response)
{
    if (m_config.snmpEnabled)
        m_monitor.onReceive(envelope);
    smtp::SmtpEnvelope copy = envelope;
    // The message size is the end offset of the spool; seeking back to the start is needed so the
    // parser reads the mail from its first byte.
    copy.messageSize = spool.seek(0, io::FROM_END);
    spool.seek(0, io::FROM_BEGIN);
    JobReport report;
    std::string freezeId;
    const std::int32_t status = processMail(copy, spool, freezeId, report);
    logReport(m_log, report);
    const base::MailType type = m_sdk.mailType();
    if (m_config.snmpEnabled)
        m_monitor.onScan(copy, type);
    // These bindings are read after processMail, so they describe the adapter's state for this
    // mail, which processMail reset before scanning.
    response.bindings().set(common::VAR_ARBITER_SVID, m_sdk.sorvaneId());
    response.bindings().set(common::VAR_ARBITER_TYPE, lowerText(type));
    response.bindings().set(common::VAR_ARBITER_MAILINGID, mailingIdOrNone());
    response.bindings().set(log::VAR_MESSAGE, replyText(report, status));
    return static_cast<ArbiterStatus>(status);
}

std::int32_t Arbiter::processMail(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                                  std::string& freezeId, JobReport& report)
{
    // Read before scanning, which may fill freezeId for a fresh mail and would otherwise make it
    // look thawed.
    const bool fromFridge = !freezeId.empty();
    // Clears the previous mail's bindings so every log line of this mail carries only this
    // envelope's variables.
    m_log.bindings().clear();
    m_log.bindings().merge(envelope.bindings());
    Recipients recipients(envelope.recipients.begin(), envelope.recipients.end());
    // Creates a default entry per recipient, so the failure paths can overwrite the entry of every
    // recipient by walking the report.
    for (const net::EmailAddress& recipient : recipients)
        report[recipient];

    base::SharedPtr<mime::Email> mail;
    const std::int32_t parsed = parseMail(spool, mail, report);
    if (parsed != 0)
        return parsed;
    // Reset the adapter before the local test: a local mail is not scanned,
    // and its reply, log lines, statistics and fridge report must not carry
    // the previous mail's results.
    m_sdk.clear();
    if (!freezeId.empty())
        m_sdk.setFreezeId(freezeId);
    // The second argument joins connection id and message number, e.g. connection "c7" and message
    // 3 give "c7-3".
    if (m_config.addStandardHeaders)
        mail->fixHeader(envelope.mailfrom.toString(),
                        envelope.connectionId + "-" + std::to_string(envelope.messageNumber),
                        m_config.heloHostname);
    m_processor.setMail(freezeId, envelope, mail);

    // Each handling step below removes the recipients it has handled from the set, so later steps
    // see only those left.
    std::int32_t status = ACCEPT;
    if (m_nofilter.isLocal(envelope.peerForChecks().ip(), mail->header()))
        processLocalMail(recipients);
    if (!recipients.empty()) {
        Recipients noScan;
        const std::int32_t scanned = scan(envelope, spool, recipients, noScan, freezeId, report);
        // With tempfailOnScanError the whole mail is deferred and no job runs; otherwise the
        // remaining recipients are treated as clean.
        if (scanned != 0 && m_config.tempfailOnScanError)
            return TEMPORARY_ERROR;
        if (!noScan.empty())
            processNoScan(recipients, noScan);
        if (!recipients.empty()) {
            status = scanned == 0 ? processScanned(envelope, recipients, fromFridge, report)
                                  : processScanError(envelope, recipients, fromFridge, report);
        }
    }
    // Jobs are taken off the processor only after finish(), and their statuses are folded into one
    // through combineStatus.
    m_processor.finish();
    m_log.bindings().set(common::VAR_ARBITER_SVID, orNone(m_sdk.sorvaneId()));
    m_log.bindings().set(common::VAR_ARBITER_MAILINGID, mailingIdOrNone());
    m_log.bindings().set(common::VAR_ARBITER_TYPE, lowerText(m_sdk.mailType()));
    while (!m_processor.empty()) {
        base::SharedPtr<Job> job;
        m_processor.pop(job);
        status = combineStatus(status, job->execute(report, m_log));
    }
    return status;
}

// Runs a frozen mail through processMail again with its freeze id, then removes from the envelope
// every recipient whose report is OK or REJECT. Returns true when no recipient is left; otherwise
// timeout is set to the freeze time for the next attempt.
bool Arbiter::reprocess(const std::string& freezeId, smtp::SmtpEnvelope& envelope, io::DiskFile& file,
                        base::Timeout& timeout)
{
    // Copy of the envelope before recipients are removed, used for the freezing checks and for the
    // thaw statistics.
    const smtp::SmtpEnvelope before = envelope;
    JobReport report;
    io::Spooler spooler(io::SpoolerConfig(
        io::SpoolerConfig::DEFAULT_MAX_BUFFERSIZE, io::SpoolerConfig::DEFAULT_SPOOL_DIRECTORY,
        io::SpoolerConfig::DEFAULT_FILE_PREFIX, io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS));
    const base::SharedPtr<io::SpoolDevice> spool = spooler.spool(file);
    std::string id = freezeId;
    processMail(envelope, *spool, id, report);
    logReport(m_log, report);

    bool frozenAgain = false;
    for (const auto& entry : report) {
        switch (entry.second.responseType) {
        case SmtpResponseType::OK:
        case SmtpResponseType::REJECT: {
            // The envelope's set is exact; the report's order ignores case.
            const AddressOrder less;
            for (auto it = envelope.recipients.begin(); it != envelope.recipients.end();) {
                // Two addresses are equal under the case-blind order when neither is less than the
                // other, so "A@x" in the envelope matches "a@x" in the report.
                if (!less(*it, entry.first) && !less(entry.first, *it))
                    it = envelope.recipients.erase(it);
                else
                    ++it;
            }
            break;
        }
        case SmtpResponseType::PRELIMINARY:
            // A preliminary entry with command "<freeze>" means a recipient was frozen once more
            // in this run.
            if (entry.second.command == "<freeze>")
                frozenAgain = true;
            break;
        case SmtpResponseType::INTERMEDIATE:
        case SmtpResponseType::TEMPFAIL:
            break;
        default:
            TAMRIX_FAIL("invalid SMTP response type");
        }
    }

    bool finished = envelope.recipients.empty();
    if (finished) {
        // No recipient is left, so the mail is dropped from the adapter's noc records.
        m_sdk.nocRemove();
    } else {
        timeout = m_config.freezeTime;
        if (frozenAgain) {
            sdkbase::types::FreezingReason reason = sdkbase::types::FREEZING_REASON_UNKNOWN;
            std::string text;
            // Shadows the report map above; it tells whether every remaining recipient allows a
            // noc insert.
            bool report = true;
            const Recipients left(envelope.recipients.begin(), envelope.recipients.end());
            for (const net::EmailAddress& recipient : left) {
                // A single remaining recipient that the adapter does not know, or that lacks
                // FEATURE_NOC, stops the insert for the whole mail.
                if (!m_sdk.hasRecipient(recipient) ||
                    !m_sdk.getFeatures(recipient).isSet(policy::FEATURE_NOC)) {
                    report = false;
                    break;
                }
                // Called for its side effect of filling reason and text; when several recipients
                // remain, the last one's values are used.
                isFreezable(recipient, before, reason, text);
            }
            if (report)
                m_sdk.nocInsert(reason, text);
        }
    }
    if (m_fridge.counting())
        m_monitor.onThaw(before, envelope, now());
    return finished;
}

// Parses the spooled mail into a fresh Email, taking MIME parts apart no deeper than
// MAX_MIME_DEPTH. On any exception every report entry becomes a "<parse>" failure carrying the
// exception text, and TEMPORARY_ERROR is returned so the mail is deferred.
std::int32_t Arbiter::parseMail(io::SpoolDevice& spool, base::SharedPtr<mime::Email>& mail, JobReport& report)
{
    try {
        mail = base::make_shared<mime::Email>();
        mail->parse(base::make_shared<mime::DeviceStore>(spool), mime::allParserFlags(), MAX_MIME_DEPTH);
        return ACCEPT;
    } catch (...) {
        const JobReportEntry entry = failureEntry("<parse>", debug::what());
        for (auto& pair : report)
            pair.second = entry;
        return TEMPORARY_ERROR;
    }
}

// Mail found local by the nofilter check is delivered unscanned to every recipient. Clearing the
// set makes processMail skip scanning entirely.
void Arbiter::processLocalMail(Recipients& recipients)
{
    for (const net::EmailAddress& recipient : recipients) {
        m_processor.process(recipient, MailActions{policy::Deliver()});
        logAction(recipient, NONE_TEXT, NONE_TEXT, "clean", "DELIVER");
    }
    recipients.clear();
}

// Wraps scanInner. A successful scan logs the scan notice, or the rescan notice when a freeze id
// was given. On any exception every report entry becomes a "<scan>" failure, a warning is logged,
// and TEMPORARY_ERROR is returned.
std::int32_t Arbiter::scan(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                           const Recipients& recipients, Recipients& noScan, std::string& freezeId,
                           JobReport& report)
{
    const log::MessageName& notice =
        freezeId.empty() ? common::NOTICE_ARBITER_SCAN : common::NOTICE_ARBITER_RESCAN;
    try {
        if (scanInner(envelope, spool, recipients, noScan, freezeId)) {
            base::Bindings bindings;
            bindings.set(common::VAR_ARBITER_TYPE, lowerText(m_sdk.mailType()));
            bindings.set(common::VAR_ARBITER_MAILINGID, mailingIdOrNone());
            bindings.set(common::VAR_ARBITER_SVID, m_sdk.sorvaneId());
            m_log.log(notice, bindings);
        }
        return ACCEPT;
    } catch (...) {
        const std::string error = debug::what();
        const JobReportEntry entry = failureEntry("<scan>", error);
        for (auto& pair : report)
            pair.second = entry;
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, error);
        m_log.log(WARNING_ARBITER_SCAN_ERROR, bindings);
        return TEMPORARY_ERROR;
    }
}

bool Arbiter::scanInner(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& spool,
                        const Recipients& recipients, Recipients& noScan, std::string& freezeId)
{
    // Only recipients whose features ask for spam or virus checks are registered with the adapter;
    // the others go to noScan for plain delivery.
    bool needed = false;
    for (const net::EmailAddress& recipient : recipients) {
        const policy::Features features = m_featureQuery->getFeatures(recipient);
        if (features.isSet(policy::FEATURE_SPAM) || features.isSet(policy::FEATURE_VIRUS)) {
            m_sdk.addRecipient(recipient, features);
            needed = true;
        } else {
            noScan.insert(recipient);
        }
    }
    // When no recipient needs a scan the adapter is not called, and false tells scan not to log a
    // scan notice.
    if (!needed)
        return false;
    if (spool.isBuffer()) {
        const base::SharedPtr<io::Buffer> buffer = spool.buffer();
        m_sdk.scan(envelope, buffer->data(), buffer->size());
    } else {
        const base::SharedPtr<io::DiskFile> file = spool.file();
        // Rewound because the parser has already read the file; the adapter must read the mail
        // from its start.
        file->seek(0, io::FROM_BEGIN);
        m_sdk.scan(envelope, *file);
    }
    // A freeze id is taken from the adapter only on a first scan; a thawed mail keeps the id it
    // came with.
    if (freezeId.empty())
        freezeId = m_sdk.freezeId();
    return true;
}

// Delivers each recipient found in noScan with a "noscan" header and removes it from recipients,
// leaving only scanned ones.
void Arbiter::processNoScan(Recipients& recipients, const Recipients& noScan)
{
    for (auto it = recipients.begin(); it != recipients.end();) {
        if (noScan.find(*it) == noScan.end()) {
            ++it;
            continue;
        }
        m_processor.process(*it, MailActions{policy::Deliver(), policy::AddHeader(TIDMARK, "noscan")});
        logAction(*it, "<noscan>", NONE_TEXT, "unknown", "DELIVER");
        it = recipients.erase(it);
    }
}

std::int32_t Arbiter::processScanned(const smtp::SmtpEnvelope& envelope, Recipients& recipients,
                                     bool fromFridge, JobReport& report)
{
    std::int32_t result = ACCEPT;
    // Each recipient is erased in the loop increment once handled, so the set is empty at the end;
    // continue after a failure still erases it.
    for (auto it = recipients.begin(); it != recipients.end(); it = recipients.erase(it)) {
        const net::EmailAddress& recipient = *it;
        base::MailType type = m_sdk.mailType(recipient);
        sdkbase::types::FreezingReason reason = sdkbase::types::FREEZING_REASON_UNKNOWN;
        std::string text;
        if (isFreezable(recipient, envelope, reason, text)) {
            m_processor.process(recipient, MailActions{policy::Freeze(reason, text)});
        } else {
            // A suspect type that is not frozen is handled as clean.
            if (type.major == base::mailtypes::MAJOR_SUSPECT)
                type = majorMailType(base::mailtypes::MAJOR_CLEAN);
            try {
                m_processor.process(recipient,
                                    getMailActions(envelope.peerForChecks().ip(), envelope.mailfrom,
                                                   recipient, type, fromFridge));
            } catch (...) {
                // The recipient gets an "<actions>" failure entry and its logAction line is
                // skipped; the other recipients are still processed.
                actionsFailed(recipient, report);
                result = TEMPORARY_ERROR;
                continue;
            }
        }
        logAction(recipient, m_sdk.sorvaneId(recipient), mailingIdOrNone(), lowerText(type),
                  policy::toString(m_processor.getFinalMailAction(recipient)));
    }
    return result;
}

std::int32_t Arbiter::processScanError(const smtp::SmtpEnvelope& envelope, Recipients& recipients,
                                       bool fromFridge, JobReport& report)
{
    std::int32_t result = ACCEPT;
    const base::MailType clean = majorMailType(base::mailtypes::MAJOR_CLEAN);
    for (auto it = recipients.begin(); it != recipients.end(); it = recipients.erase(it)) {
        const net::EmailAddress& recipient = *it;
        // Drops the "<scan>" failure entry that scan wrote, so this recipient's entry is filled by
        // its job or, on failure, by actionsFailed.
        report.erase(recipient);
        try {
            MailActions actions = getMailActions(envelope.peerForChecks().ip(), envelope.mailfrom, recipient,
                                                 clean, fromFridge);
            // Marks the delivered mail so that it can be seen it was handled without a scan
            // result.
            actions.push_back(policy::AddHeader(TIDMARK, "error"));
            m_processor.process(recipient, actions);
        } catch (...) {
            actionsFailed(recipient, report);
            result = TEMPORARY_ERROR;
            continue;
        }
        logAction(recipient, NONE_TEXT, NONE_TEXT, "clean",
                  policy::toString(m_processor.getFinalMailAction(recipient)));
    }
    return result;
}

// Records the current exception as an "<actions>" failure in the recipient's report entry and logs
// it with the policy query source.
void Arbiter::actionsFailed(const net::EmailAddress& recipient, JobReport& report)
{
    const std::string error = debug::what();
    report[recipient] = failureEntry("<actions>", error);
    base::Bindings bindings;
    bindings.set(log::VAR_ERROR, error);
    bindings.set(common::VAR_SMTP_QUERY_SOURCE, m_mailActionQuery->source());
    bindings.set(smtp::variables::VAR_SMTP_RCPTTO, recipient.toString());
    m_log.log(WARNING_ARBITER_ACTION_QUERY_ERROR, bindings);
}

void Arbiter::logAction(const net::EmailAddress& recipient, const std::string& svid,
                        const std::string& mailingId, const std::string& type, const std::string& action)
{
    base::Bindings bindings;
    bindings.set(common::VAR_ARBITER_SVID, svid);
    bindings.set(common::VAR_ARBITER_MAILINGID, mailingId);
    bindings.set(smtp::variables::VAR_SMTP_RCPTTO, recipient.toString());
    bindings.set(common::VAR_ARBITER_TYPE, type);
    bindings.set(common::VAR_ARBITER_ACTION, action);
    m_log.log(common::NOTICE_ARBITER_ACTION, bindings);
}

std::string Arbiter::mailingIdOrNone() const
{
    return orNone(m_sdk.mailingId());
}

// Builds the action list for one recipient. It starts with the required headers, then asks the
// policy query for the type's actions, falling back to the defaults when it returns none. Each
// SubstituteType found switches the type and queries again; only the first query passes the real
// client and sender, later ones pass ANY and an empty address. A type already substituted before
// ends the loop, so cycles stop.
Arbiter::MailActions Arbiter::getMailActions(const net::IpAddress& client, const net::EmailAddress& sender,
                                             const net::EmailAddress& recipient, base::MailType type,
                                             bool fromFridge) const
{
    const policy::MailActionQuery::ProcessingStage stage =
        fromFridge ? policy::MailActionQuery::STAGE_AFTER_FREEZING : policy::MailActionQuery::STAGE_INITIAL;
    MailActions result = m_processor.expand(getRequiredMailActions(), recipient, type);
    std::set<base::MailType> substituted;
    const policy::HasMailActionType isSubstitution(policy::MAILACTION_SUBSTITUTE_TYPE);
    for (;;) {
        const bool first = substituted.empty();
        MailActions actions = toActionList(
            m_mailActionQuery->getMailActions(first ? client : net::IpAddress::ANY,
                                              first ? sender : net::EmailAddress(), recipient, type, stage));
        if (actions.empty())
            actions = getDefaultMailActions(type);
        MailActions expanded = m_processor.expand(actions, recipient, type);
        result.splice(result.end(), expanded);
        // Searches the whole list, but substitutions from earlier rounds were already erased, so
        // only this round's can be found.
        const auto substitution = std::find_if(result.begin(), result.end(), isSubstitution);
        if (substitution == result.end())
            break;
        const base::MailType next = substitution->get<policy::SubstituteType>().type;
        result.erase(substitution);
        if (!substituted.insert(next).second)
            break;
        type = next;
    }
    // Drops any substitution left over, such as a second one in the same round or the one that
    // ended a cycle.
    result.remove_if(isSubstitution);
    return result;
}

// Tells whether the recipient's mail should be frozen and, if so, sets reason and text. Freezing
// must be enabled and the recipient must have FEATURE_FREEZING. The mail must also be no older
// than the day or night limit. For example, with a 600 s limit a mail received 700 s ago is not
// frozen.
bool Arbiter::isFreezable(const net::EmailAddress& recipient, const smtp::SmtpEnvelope& envelope,
                          sdkbase::types::FreezingReason& reason, std::string& text) const
{
    if (!m_config.freezingEnabled)
        return false;
    const policy::Features features = m_sdk.getFeatures(recipient);
    if (!features.isSet(policy::FEATURE_FREEZING))
        return false;
    const base::Timestamp current = now();
    const base::TimeOfDay timeOfDay(current.toDateTime(base::Timezone(base::Timezone::LOCAL)));
    // Chooses the day or the night age limit by where the local time of day falls between
    // daytimeStart and daytimeEnd, as base::between decides.
    const bool daytime = base::between(m_config.daytimeStart, m_config.daytimeEnd, timeOfDay, false);
    const double age = current - envelope.received;
    if (age > (daytime ? m_config.maxFreezeTime : m_config.maxFreezeTimeNight).seconds())
        return false;
    const base::MailType type = m_sdk.mailType(recipient);
    const std::string code = classificationCode(m_sdk.sorvaneId(recipient));
    // These two classification codes are never frozen, whatever the type.
    if (code == "13" || code == "9")
        return false;
    switch (type.major) {
    // Suspect mail is always frozen at this point, with the reason taken from its classification
    // code.
    case base::mailtypes::MAJOR_SUSPECT:
        reason = freezingReasonOf(code);
        text = m_sdk.detail(recipient);
        return true;
    case base::mailtypes::MAJOR_CLEAN:
        if (type.minor == base::mailtypes::MINOR_EMPTY || type.minor == base::mailtypes::MINOR_EMPTY_BODY ||
            type.minor == base::mailtypes::MINOR_BOUNCE)
            return false;
        break;
    default:
        return false;
    }
    // Clean mail is frozen only for one of these causes, tested in this order: too many invalid
    // recipients (limit 0 disables it), a spamtrap recipient, then an IP block.
    if (m_config.invalidRecipientLimit != 0 && envelope.invalidRecipients >= m_config.invalidRecipientLimit) {
        reason = sdkbase::types::FREEZING_REASON_INVALID_RCPT;
        text = std::to_string(envelope.invalidRecipients);
        return true;
    }
    if (features.isSet(policy::FEATURE_SPAMTRAP)) {
        reason = sdkbase::types::FREEZING_REASON_SPAMTRAP;
        text = recipient.toString();
        return true;
    }
    try {
        // The query may also fill text, which is kept as the freeze text for the IP block reason.
        if (!m_ipBlockQuery->isBlocked(envelope.peerForChecks().ip(), text))
            return false;
    } catch (...) {
        const log::Log log = m_log;
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, debug::what());
        log.log(WARNING_ARBITER_IP_BLOCK_ERROR, bindings);
        // A failing IP block query is logged and treated as not blocked, so the mail is not
        // frozen.
        return false;
    }
    reason = sdkbase::types::FREEZING_REASON_IP_BLOCK;
    return true;
}

// Logs one debug line per recipient entry, with code and text joined, e.g. "451 " followed by the
// failure text.
void logReport(const log::Log& log, const JobReport& report)
{
    for (const auto& entry : report) {
        base::Bindings bindings;
        bindings.set(smtp::variables::VAR_SMTP_RCPTTO, entry.first.toString());
        bindings.set(VAR_ARBITER_COMMAND, entry.second.command);
        bindings.set(VAR_ARBITER_RESPONSE_TYPE, toString(entry.second.responseType));
        bindings.set(log::VAR_ERROR,
                     std::to_string(entry.second.responseCode) + " " + entry.second.responseText);
        log.log(DEBUG_ARBITER_REPORT, bindings);
    }
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
