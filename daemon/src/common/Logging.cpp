/*
 * Defines the daemon's own log sections and its catalogue of messages, each tying an identifier to
 * a section, a level and a text template. Templates are assembled from small helpers that make
 * "%(name)" placeholders, add a bracketed connection or message id in front, or append the module
 * number. Shared fragments such as FROM_TO and DELIVERED are composed from those helpers. All of
 * these are namespace-scope objects initialised in order of definition within this file, so every
 * fragment and section must stay above the messages that use it. The relay lines the sendmail job
 * tests expect word for word match NOTICE_RELAY_DELIVERY and NOTICE_RELAY_DELIVERY_FAILED.
 */
#include "common/Logging.h"

#include "libfridge/Logging.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpVariables.h"

namespace tamrix {
namespace sorvane {
namespace common {

using tamrix::fridge::logging::LOG_SECTION_FRIDGE;
using log::levels::INFO;
using log::levels::NOTICE;
using log::sections::LOG_SECTION_GENERAL;
using smtp::logging::LOG_SECTION_SMTP;

namespace {

using smtp::variables::VAR_SMTP_AUTHCID;
using smtp::variables::VAR_SMTP_CONNECTION_ID;
using smtp::variables::VAR_SMTP_MAILFROM;
using smtp::variables::VAR_SMTP_MESSAGE;
using smtp::variables::VAR_SMTP_MESSAGE_ID;
using smtp::variables::VAR_SMTP_PEER;
using smtp::variables::VAR_SMTP_PEER_IP;
using smtp::variables::VAR_SMTP_RCPTTO;

// "%(name)"
std::string var(const std::string& name)
{
    // Wraps a variable name as a placeholder, so name x gives "%(x)". No value is filled in here.
    return "%(" + name + ")";
}

// Lines about a connection carry its id and three blanks, lines about a
// transaction the message id and one blank, as the SMTP library's own.
std::string connection(const std::string& text)
{
    // connection("x") gives "[" plus the connection-id placeholder plus "]   x", with the three
    // blanks part of the text.
    return "[" + var(VAR_SMTP_CONNECTION_ID) + "]   " + text;
}

// transaction("x") gives "[" plus the message-id placeholder plus "] x". The tests' "[M1]
// Delivered ..." shows the message id filled in at that spot.
std::string transaction(const std::string& text)
{
    return "[" + var(VAR_SMTP_MESSAGE_ID) + "] " + text;
}

// module("Starting ldap") ends in " (module #" plus the module-id placeholder plus ")". It is used
// by the component start and stop lines below, but not by the fridge's own lines.
std::string module(const std::string& text)
{
    return text + " (module #" + var(VAR_GENERAL_SVMODULEID) + ")";
}

// Puts literal double quotes around the placeholder, as seen in the test line's "\"2.0.0 Ok:
// queued\"".
std::string quoted(const std::string& name)
{
    return "\"" + var(name) + "\"";
}

// Fragments shared by many messages. As namespace-scope constants defined in this file, they are
// built before the messages further down that concatenate them.
const std::string PEER = var(VAR_SMTP_PEER);
const std::string PEER_IP = var(VAR_SMTP_PEER_IP);
const std::string MAILFROM = "<" + var(VAR_SMTP_MAILFROM) + ">";
const std::string RCPTTO = "<" + var(VAR_SMTP_RCPTTO) + ">";
const std::string FROM_TO = "from " + MAILFROM + " to " + RCPTTO;
const std::string SPF_DOMAIN = var(VAR_SMTP_SPF_DOMAIN);
// Extends FROM_TO with the peer, the arbiter type and svid for the scan and rescan messages.
const std::string SCANNED = FROM_TO + " by " + PEER + " as " + var(VAR_ARBITER_TYPE) + " svid " +
                            var(VAR_ARBITER_SVID);
const std::string DELIVERED = FROM_TO + " id " + var(VAR_ARBITER_SVID) + " via " + var(VAR_RELAY_POOL);

} // namespace

// For one identifier, defines a level range from DEBUG to EMERGENCY and a section holding that
// range and a name derived from the identifier's spelling. ## pastes _RANGE, so each section gets
// its own range, defined first so it is built before the section is constructed from it.
#define SORVANE_LOG_SECTION(identifier)                                                 \
    const log::Range identifier##_RANGE(log::levels::DEBUG, log::levels::EMERGENCY);  \
    const log::SectionName identifier(identifier##_RANGE,                              \
                                      log::SectionInfo{log::impl::toSectionName(#identifier)})

// The five sections defined here. The general, SMTP and fridge sections come from the libraries
// named in the using declarations.
SORVANE_LOG_SECTION(LOG_SECTION_GUARDLINE);
SORVANE_LOG_SECTION(LOG_SECTION_ARBITER);
SORVANE_LOG_SECTION(LOG_SECTION_LDAP);
SORVANE_LOG_SECTION(LOG_SECTION_RELAY);
SORVANE_LOG_SECTION(LOG_SECTION_SNMP);

#undef SORVANE_LOG_SECTION

// General lifecycle notices; only the start line carries a variable, the version.
TAMRIX_LOG_MESSAGE(NOTICE_GENERAL_START, LOG_SECTION_GENERAL, NOTICE,
                   "Sorvane v" + var(VAR_GENERAL_VERSION) + " starting");
TAMRIX_LOG_MESSAGE(NOTICE_GENERAL_SHUTDOWN, LOG_SECTION_GENERAL, NOTICE, "Sorvane received shutdown request");
TAMRIX_LOG_MESSAGE(NOTICE_GENERAL_RECONFIGURE, LOG_SECTION_GENERAL, NOTICE,
                   "Sorvane received reconfigure request");

// Guardline notices, all at NOTICE. Connection-level ones use connection(), while those about a
// sender or recipient use transaction().
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_THROTTLED_CONNECT, LOG_SECTION_GUARDLINE, NOTICE,
                   connection("Guardline throttled " + PEER + " due to " + var(VAR_SMTP_THROTTLE_LIMIT)));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_THROTTLED_MAILFROM, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline throttled " + PEER + " from " + MAILFROM + " due to " +
                               var(VAR_SMTP_THROTTLE_LIMIT)));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_THROTTLED_RCPTTO, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline throttled " + PEER + " " + FROM_TO + " due to " +
                               var(VAR_SMTP_THROTTLE_LIMIT)));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_BLACKLISTED_CONNECT, LOG_SECTION_GUARDLINE, NOTICE,
                   connection("Guardline blacklisted " + PEER));
// The sender blacklisting line names only MAILFROM, without the peer that the recipient variant
// includes.
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_BLACKLISTED_MAILFROM, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline blacklisted " + MAILFROM));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_BLACKLISTED_RCPTTO, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline blacklisted " + PEER + " " + FROM_TO));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_INVALID_RCPTTO, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline rejected " + RCPTTO + " from " + MAILFROM));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_HIGHLOAD, LOG_SECTION_GUARDLINE, NOTICE,
                   connection("Guardline throttled " + PEER + " in high load operation"));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_GREYLISTED_CONNECT, LOG_SECTION_GUARDLINE, NOTICE,
                   connection("Guardline greylisted " + PEER));
TAMRIX_LOG_MESSAGE(NOTICE_GUARDLINE_GREYLISTED_RCPTTO, LOG_SECTION_GUARDLINE, NOTICE,
                   transaction("Guardline greylisted " + PEER + " " + FROM_TO));

// Access-control denials are logged in the SMTP section at NOTICE.
TAMRIX_LOG_MESSAGE(NOTICE_ACL_CONNECT_DENIED, LOG_SECTION_SMTP, NOTICE,
                   connection("Connect denied for " + PEER));
TAMRIX_LOG_MESSAGE(NOTICE_ACL_RELAY_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("Relaying denied for " + PEER + " to " + RCPTTO));
TAMRIX_LOG_MESSAGE(NOTICE_ACL_XCLIENT_DENIED, LOG_SECTION_SMTP, NOTICE,
                   connection("SMTP xclient denied for " + PEER));
TAMRIX_LOG_MESSAGE(NOTICE_ACL_XFORWARD_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("SMTP xforward denied for " + PEER));
// Uses the bare recipient placeholder, without the angle brackets that RCPTTO adds.
TAMRIX_LOG_MESSAGE(NOTICE_RELAY_ADDRESS_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("Recipient address " + var(VAR_SMTP_RCPTTO) +
                               " rejected by relay address check"));
TAMRIX_LOG_MESSAGE(NOTICE_BATV_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("BATV denied recipient " + var(VAR_SMTP_RCPTTO)));
TAMRIX_LOG_MESSAGE(NOTICE_BATV_DELAYED_DENY, LOG_SECTION_SMTP, NOTICE,
                   transaction("BATV delayed deny recipient " + var(VAR_SMTP_RCPTTO)));

// SPF passes log at INFO with the result. Denials and rejects log at NOTICE, and the rejects quote
// log::VAR_ERROR, not the SMTP message.
TAMRIX_LOG_MESSAGE(INFO_SPF_HELO_PASSED, LOG_SECTION_SMTP, INFO,
                   transaction("SPF helo passed for " + SPF_DOMAIN + " with " + var(VAR_SMTP_SPF_RESULT)));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_HELO_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF helo denied for " + SPF_DOMAIN));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_HELO_TEMPORARY_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF helo temporary reject for " + SPF_DOMAIN + " " + quoted(log::VAR_ERROR)));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_HELO_PERMANENT_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF helo permanent reject for " + SPF_DOMAIN + " " + quoted(log::VAR_ERROR)));
TAMRIX_LOG_MESSAGE(INFO_SPF_MAILFROM_PASSED, LOG_SECTION_SMTP, INFO,
                   transaction("SPF mailfrom passed for " + MAILFROM + " with " + var(VAR_SMTP_SPF_RESULT)));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_MAILFROM_DENIED, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF mailfrom denied for " + MAILFROM));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_MAILFROM_TEMPORARY_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF mailfrom temporary reject for " + MAILFROM + " " + quoted(log::VAR_ERROR)));
TAMRIX_LOG_MESSAGE(NOTICE_SPF_MAILFROM_PERMANENT_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF mailfrom permanent reject for " + MAILFROM + " " + quoted(log::VAR_ERROR)));
// The one SPF line that names the sender, the peer IP, the result and the checked domain together.
TAMRIX_LOG_MESSAGE(NOTICE_SPF_RESULT, LOG_SECTION_SMTP, NOTICE,
                   transaction("SPF check of " + MAILFROM + " from " + PEER_IP + " returns " +
                               var(VAR_SMTP_SPF_RESULT) + " for " + SPF_DOMAIN));

// Check failures quote the SMTP message variable; the permanent and temporary variants differ only
// in one word.
TAMRIX_LOG_MESSAGE(NOTICE_CHECK_MAILFROM_PERMANENT_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("Invalid mailfrom " + MAILFROM + " permanent error " + quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_CHECK_MAILFROM_TEMPORARY_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("Invalid mailfrom " + MAILFROM + " temporary error " + quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_CHECK_RCPTTO_PERMANENT_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("Invalid recipient " + RCPTTO + " from " + MAILFROM + " permanent error " +
                               quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_CHECK_RCPTTO_TEMPORARY_REJECT, LOG_SECTION_SMTP, NOTICE,
                   transaction("Invalid recipient " + RCPTTO + " from " + MAILFROM + " temporary error " +
                               quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_TLS_NOT_ENCRYPTED, LOG_SECTION_SMTP, NOTICE,
                   transaction("TLS encryption required " + FROM_TO));
TAMRIX_LOG_MESSAGE(NOTICE_TLS_VERIFICATION_FAILED, LOG_SECTION_SMTP, NOTICE,
                   transaction("TLS certificate verification failed " + FROM_TO + " error " +
                               quoted(VAR_SMTP_MESSAGE)));
// Authentication failure is a connection-level line naming the authentication identity and the
// quoted reason.
TAMRIX_LOG_MESSAGE(NOTICE_AUTH_FAILED, LOG_SECTION_SMTP, NOTICE,
                   connection("Authentication failed for " + var(VAR_SMTP_AUTHCID) + " reason " +
                              quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_BLACKLIST_IP, LOG_SECTION_SMTP, NOTICE,
                   transaction("Blacklist rejected ip " + PEER_IP + " for mail to " + RCPTTO));
TAMRIX_LOG_MESSAGE(NOTICE_BLACKLIST_MAILFROM, LOG_SECTION_SMTP, NOTICE,
                   transaction("Blacklist rejected mailfrom " + MAILFROM + " by " + PEER_IP + " for mail to " +
                               RCPTTO));
// DNSBL rejections are connection-level and carry the score and the zones.
TAMRIX_LOG_MESSAGE(NOTICE_DNSBL_REJECT, LOG_SECTION_SMTP, NOTICE,
                   connection("Dns blacklist rejected " + PEER_IP + " with score " + var(VAR_SMTP_DNSBL_SCORE) +
                              " in zones " + var(VAR_SMTP_DNSBL_ZONES)));
TAMRIX_LOG_MESSAGE(NOTICE_INVALID_RECIPIENT, LOG_SECTION_SMTP, NOTICE,
                   transaction("Invalid recipient " + RCPTTO + " from " + MAILFROM));

// Scan and rescan share SCANNED and differ only in the leading word.
TAMRIX_LOG_MESSAGE(NOTICE_ARBITER_SCAN, LOG_SECTION_ARBITER, NOTICE, transaction("Scanned " + SCANNED));
TAMRIX_LOG_MESSAGE(NOTICE_ARBITER_RESCAN, LOG_SECTION_ARBITER, NOTICE, transaction("Re-scanned " + SCANNED));
// The action line names the recipient, the arbiter type and the svid, but not the sender.
TAMRIX_LOG_MESSAGE(NOTICE_ARBITER_ACTION, LOG_SECTION_ARBITER, NOTICE,
                   transaction("Action " + var(VAR_ARBITER_ACTION) + " to " + RCPTTO + " as " +
                               var(VAR_ARBITER_TYPE) + " id " + var(VAR_ARBITER_SVID)));
TAMRIX_LOG_MESSAGE(NOTICE_RELAY_DELIVERY, LOG_SECTION_RELAY, NOTICE,
                   transaction("Delivered " + DELIVERED + " response " + quoted(VAR_SMTP_MESSAGE)));
TAMRIX_LOG_MESSAGE(NOTICE_RELAY_DELIVERY_FAILED, LOG_SECTION_RELAY, NOTICE,
                   transaction("Delivery failed " + DELIVERED + " error " + quoted(VAR_SMTP_MESSAGE)));

// Module lifecycle lines in the general section. They place the module number directly in the text
// instead of going through module().
TAMRIX_LOG_MESSAGE(INFO_MODULE_START, LOG_SECTION_GENERAL, INFO,
                   "Starting Sorvane module #" + var(VAR_GENERAL_SVMODULEID));
TAMRIX_LOG_MESSAGE(INFO_MODULE_SHUTDOWN, LOG_SECTION_GENERAL, INFO,
                   "Stopping Sorvane module #" + var(VAR_GENERAL_SVMODULEID));
TAMRIX_LOG_MESSAGE(INFO_MODULE_SHUTDOWN_COMPLETE, LOG_SECTION_GENERAL, INFO,
                   "Stopped Sorvane module #" + var(VAR_GENERAL_SVMODULEID));
// Per-component start, stop and stopped lines, each tagged with the module number. The section
// follows the component: the reprocessor logs under the fridge section, the outbound relay under
// the relay section.
TAMRIX_LOG_MESSAGE(INFO_ARBITER_START, LOG_SECTION_ARBITER, INFO, module("Starting arbiter"));
TAMRIX_LOG_MESSAGE(INFO_ARBITER_SHUTDOWN, LOG_SECTION_ARBITER, INFO, module("Stopping arbiter"));
TAMRIX_LOG_MESSAGE(INFO_ARBITER_SHUTDOWN_COMPLETE, LOG_SECTION_ARBITER, INFO, module("Shut down arbiter"));
TAMRIX_LOG_MESSAGE(INFO_LDAP_START, LOG_SECTION_LDAP, INFO, module("Starting ldap"));
TAMRIX_LOG_MESSAGE(INFO_LDAP_SHUTDOWN, LOG_SECTION_LDAP, INFO, module("Stopping ldap"));
TAMRIX_LOG_MESSAGE(INFO_LDAP_SHUTDOWN_COMPLETE, LOG_SECTION_LDAP, INFO, module("Shut down ldap"));
TAMRIX_LOG_MESSAGE(INFO_SMTP_START, LOG_SECTION_SMTP, INFO, module("Starting SMTP server"));
TAMRIX_LOG_MESSAGE(INFO_SMTP_SHUTDOWN, LOG_SECTION_SMTP, INFO, module("Stopping SMTP server"));
TAMRIX_LOG_MESSAGE(INFO_SMTP_SHUTDOWN_COMPLETE, LOG_SECTION_SMTP, INFO, module("Shut down SMTP server"));
TAMRIX_LOG_MESSAGE(INFO_REPROCESS_START, LOG_SECTION_FRIDGE, INFO, module("Starting reprocessor"));
TAMRIX_LOG_MESSAGE(INFO_REPROCESS_SHUTDOWN, LOG_SECTION_FRIDGE, INFO, module("Stopping reprocessor"));
TAMRIX_LOG_MESSAGE(INFO_REPROCESS_SHUTDOWN_COMPLETE, LOG_SECTION_FRIDGE, INFO, module("Shut down reprocessor"));
TAMRIX_LOG_MESSAGE(INFO_SMTPOUT_START, LOG_SECTION_RELAY, INFO, module("Starting SMTP relay"));
TAMRIX_LOG_MESSAGE(INFO_SMTPOUT_SHUTDOWN, LOG_SECTION_RELAY, INFO, module("Stopping SMTP relay"));
TAMRIX_LOG_MESSAGE(INFO_SMTPOUT_SHUTDOWN_COMPLETE, LOG_SECTION_RELAY, INFO, module("Shut down SMTP relay"));
TAMRIX_LOG_MESSAGE(INFO_VELOCITOR_START, LOG_SECTION_RELAY, INFO, module("Starting Velocitor module"));
TAMRIX_LOG_MESSAGE(INFO_VELOCITOR_SHUTDOWN, LOG_SECTION_RELAY, INFO, module("Stopping Velocitor module"));
TAMRIX_LOG_MESSAGE(INFO_VELOCITOR_SHUTDOWN_COMPLETE, LOG_SECTION_RELAY, INFO,
                   module("Shut down Velocitor module"));
// The fridge lines carry no module number.
TAMRIX_LOG_MESSAGE(INFO_FRIDGE_START, LOG_SECTION_FRIDGE, INFO, "Starting fridge");
TAMRIX_LOG_MESSAGE(INFO_FRIDGE_SHUTDOWN, LOG_SECTION_FRIDGE, INFO, "Stopping fridge");
TAMRIX_LOG_MESSAGE(INFO_FRIDGE_SHUTDOWN_COMPLETE, LOG_SECTION_FRIDGE, INFO, "Shut down fridge");
// SNMP lifecycle lines go under the SNMP section defined above.
TAMRIX_LOG_MESSAGE(INFO_SNMP_START, LOG_SECTION_SNMP, INFO, module("Starting SNMP server"));
TAMRIX_LOG_MESSAGE(INFO_SNMP_SHUTDOWN, LOG_SECTION_SNMP, INFO, module("Stopping SNMP server"));
TAMRIX_LOG_MESSAGE(INFO_SNMP_SHUTDOWN_COMPLETE, LOG_SECTION_SNMP, INFO, module("Shut down SNMP server"));

} // namespace common
} // namespace sorvane
} // namespace tamrix
