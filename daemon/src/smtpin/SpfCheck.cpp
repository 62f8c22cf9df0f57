/*
 * Runs SPF on the HELO name and on the MAIL FROM sender; both paths feed process(). helo() stores
 * the HELO name in m_heloDomain, and every later process() call hands that value to the SPF
 * processor, so a HELO check must run first for the MAIL check to see it. A client whose address
 * matches the no-check list is skipped on both paths. FAIL answers 550 with the published
 * explanation, SOFTFAIL and other results pass with a log, and the three error kinds map to the
 * three SPF replies, with permanent errors optionally ignored.
 */
#include "smtpin/SpfCheck.h"

#include "common/Logging.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/MailInputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/InputShims.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libnet/DomainName.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpVariables.h"
#include "libspf/Exceptions.h"
#include "libspf/SpfProcessor.h"
#include "smtpin/SmtpMessages.h"
#include "smtpin/SpfSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// spfVar("mailfrom") gives "%(mailfrom)", a placeholder the log fills from its bindings.
std::string spfVar(const std::string& name)
{
    return "%(" + name + ")";
}

// Shared start of every SPF log line, bound to the session's message id.
const std::string SPF_PREFIX = "[" + spfVar(smtp::variables::VAR_SMTP_MESSAGE_ID) + "] SPF ";

// Whether the whole text is one RFC 2821 domain name (no address literal).
bool isSpfDomainName(const std::string& text)
{
    // The domain parse followed by an end-of-input parse makes trailing text fail: "host.example
    // extra" stops at the end-of-input test and gives false.
    try {
        io::MemoryDevice device(text);
        io::InputStream stream(device);
        std::string name;
        io::input_shims::rfc2821_domain_name(name).parse(stream);
        io::input_shims::eof.parse(stream);
        return true;
    } catch (...) {
        return false;
    }
}

// The explanation as reply text: the reply writer fills "%(name)" from
// the session's values and takes "%%" for "%", so each "%" is doubled to
// show the published text as it stands.
std::string asReplyText(const std::string& text)
{
    // "50% off" becomes "50%% off", which the reply writer shows as "50% off".
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%')
            escaped += '%';
    }
    return escaped;
}

} // namespace

// The debug messages cover plain passes and ignored records; denials, soft fails and rejects log
// through the common notice and info messages.
TAMRIX_LOG_MESSAGE(DEBUG_SPF_HELO_PASSED, smtp::logging::LOG_SECTION_SMTP, log::levels::DEBUG,
                   SPF_PREFIX + "helo passed for " + spfVar(common::VAR_SMTP_SPF_DOMAIN) + " with " +
                       spfVar(common::VAR_SMTP_SPF_RESULT));
TAMRIX_LOG_MESSAGE(DEBUG_SPF_MAILFROM_PASSED, smtp::logging::LOG_SECTION_SMTP, log::levels::DEBUG,
                   SPF_PREFIX + "mailfrom passed for <" + spfVar(smtp::variables::VAR_SMTP_MAILFROM) + "> with " +
                       spfVar(common::VAR_SMTP_SPF_RESULT));
TAMRIX_LOG_MESSAGE(ERROR_SPF_UNKNOWN_ERROR, smtp::logging::LOG_SECTION_SMTP, log::levels::ERROR,
                   SPF_PREFIX + "unknown error for " + spfVar(common::VAR_SMTP_SPF_DOMAIN) + " \"" +
                       spfVar(smtp::variables::VAR_SMTP_ERROR) + "\"");
TAMRIX_LOG_MESSAGE(DEBUG_SPF_HELO_IGNORE_RECORD, smtp::logging::LOG_SECTION_SMTP, log::levels::DEBUG,
                   SPF_PREFIX + "helo ignores invalid record of " + spfVar(common::VAR_SMTP_SPF_DOMAIN));
TAMRIX_LOG_MESSAGE(DEBUG_SPF_MAILFROM_IGNORE_RECORD, smtp::logging::LOG_SECTION_SMTP, log::levels::DEBUG,
                   SPF_PREFIX + "mailfrom ignores invalid record for <" +
                       spfVar(smtp::variables::VAR_SMTP_MAILFROM) + ">");

SpfCheck::SpfCheck(const SpfSettings& settings, dns::Resolver& resolver) : m_settings(settings), m_resolver(resolver)
{
}

SpfCheck::~SpfCheck() = default;

bool SpfCheck::exempt() const
{
    // Matches the address the session uses for checks against the no-check list.
    return m_settings.noCheck.match(envelope()->peerForChecks().ip()).isSet();
}

unsigned int SpfCheck::helo(smtp::SmtpResponse& response, const std::string& name, bool)
{
    // With the check off, the client exempt or no name given, m_heloDomain keeps its earlier
    // value.
    if (!m_settings.heloCheck || exempt() || name.empty())
        return 0;
    // A name that is no domain name, such as an address literal, clears the HELO domain for later
    // checks; process() then skips it at its first test.
    m_heloDomain = isSpfDomainName(name) ? name : std::string();
    // The HELO identity is checked as postmaster at that name.
    return process(response, net::EmailAddress("postmaster", name), true);
}

unsigned int SpfCheck::mailfrom(smtp::SmtpResponse& response, net::EmailAddress& address, const Parameters&)
{
    if (exempt())
        return 0;
    net::EmailAddress sender = address;
    // A null sender is checked as postmaster at the HELO name; with no HELO seen, there is nothing
    // to check.
    if (sender.empty()) {
        if (envelope()->helo.empty())
            return 0;
        sender = net::EmailAddress("postmaster", envelope()->helo);
    }
    // An address without a local part is checked as postmaster at its domain.
    if (sender.localpart().empty())
        sender.setLocalpart("postmaster");
    return process(response, sender, false);
}

unsigned int SpfCheck::process(smtp::SmtpResponse& response, const net::EmailAddress& address, bool isHelo)
{
    // Anything that is no domain name is not checked and passes.
    if (!isSpfDomainName(address.domain()))
        return 0;
    // Bindings go onto the log that log() returns, merged with the session's, so every message
    // below carries the address, domain and result.
    log::Log& spfLog = log();
    spfLog.bindings().merge(logBindings());
    spfLog.bindings().set(smtp::variables::VAR_SMTP_MAILFROM, address.toString());
    spfLog.bindings().set(common::VAR_SMTP_SPF_DOMAIN, address.domain());
    // The client's address is both the subject of the check and given to the processor for its
    // macros.
    const net::IpAddress client = envelope()->peerForChecks().ip();
    base::Bindings own;
    try {
        spf::SpfProcessor processor(m_resolver, m_settings, m_heloDomain, client);
        const spf::SpfResult result = processor.checkHost(client, address, net::DomainName(address.domain()));
        spfLog.bindings().set(common::VAR_SMTP_SPF_RESULT, spf::toString(result));
        switch (result) {
        case spf::FAIL:
            // Set directly rather than through a named message, so the domain's explanation is the
            // reply text; asReplyText keeps its '%' signs literal.
            response.setReply(550, asReplyText(processor.getExp()));
            // Only FAIL counts an error; the error replies below count none.
            recordError(mgmt::REASON_SPF, isHelo ? "HELO" : "MAIL");
            spfLog.log(isHelo ? common::NOTICE_SPF_HELO_DENIED : common::NOTICE_SPF_MAILFROM_DENIED, own);
            return 1;
        case spf::SOFTFAIL:
            spfLog.log(isHelo ? common::INFO_SPF_HELO_PASSED : common::INFO_SPF_MAILFROM_PASSED, own);
            return 0;
        default:
            spfLog.log(isHelo ? DEBUG_SPF_HELO_PASSED : DEBUG_SPF_MAILFROM_PASSED, own);
            return 0;
        }
    } catch (const spf::TemporaryError& e) {
        own.set(smtp::variables::VAR_SMTP_ERROR, e.what());
        setReply(response, SMTP_MSG_SPF_TEMPORARY_ERROR);
        spfLog.log(isHelo ? common::NOTICE_SPF_HELO_TEMPORARY_REJECT : common::NOTICE_SPF_MAILFROM_TEMPORARY_REJECT,
                   own);
        return 1;
    } catch (const spf::PermanentError& e) {
        // With invalid records ignored, a permanent error passes like a neutral result and is
        // logged at debug level only.
        if (m_settings.ignoreInvalidRecords) {
            own.set(common::VAR_SMTP_SPF_DOMAIN, address.domain());
            spfLog.log(isHelo ? DEBUG_SPF_HELO_IGNORE_RECORD : DEBUG_SPF_MAILFROM_IGNORE_RECORD, own);
            return 0;
        }
        own.set(smtp::variables::VAR_SMTP_ERROR, e.what());
        setReply(response, SMTP_MSG_SPF_PERMANENT_ERROR);
        spfLog.log(isHelo ? common::NOTICE_SPF_HELO_PERMANENT_REJECT : common::NOTICE_SPF_MAILFROM_PERMANENT_REJECT,
                   own);
        return 1;
    } catch (...) {
        own.set(smtp::variables::VAR_SMTP_ERROR, debug::what());
        setReply(response, SMTP_MSG_SPF_UNKNOWN);
        spfLog.log(ERROR_SPF_UNKNOWN_ERROR, own);
        return 1;
    }
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
