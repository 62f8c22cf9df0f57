// The daemon's common log catalogue: the sections guardline, arbiter, ldap,
// relay and snmp (every level by default), the placeholder names the
// messages expect, and the messages that the generations, the SMTP-in
// checks, the arbiter and the modules' start and stop log. Messages may
// also use the sections general, smtp and fridge of the libraries. Built at
// static initialisation, before main runs; nothing fails at run time.
//
// A caller binds its values under the VAR_ names (and the SMTP variable
// names of libsmtp/SmtpVariables.h) and logs an entry with log::Log::log.
#pragma once

#include "liblog/MessageInfo.h"
#include "liblog/Range.h"
#include "liblog/SectionInfo.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace common {

// Bound once on a module's Log rather than per call; it fills %(sorvane-module-id) in the module
// start and stop messages, so "2" gives "Starting SNMP server (module #2)".
inline const std::string VAR_GENERAL_SVMODULEID = "sorvane-module-id";
// Fills %(version) in NOTICE_GENERAL_START, whose text is "Sorvane v%(version) starting".
inline const std::string VAR_GENERAL_VERSION = "version";
inline const std::string VAR_SMTP_CODE = "code";
// Fills %(limit), the reason given in each of the three guardline throttled messages ("... due to
// %(limit)").
inline const std::string VAR_SMTP_THROTTLE_LIMIT = "limit";
inline const std::string VAR_SMTP_THROTTLE_THRESHOLD = "threshold";
// These two fill %(score) and %(zones) in NOTICE_DNSBL_REJECT, which is logged per connection
// together with %(peer-ip).
inline const std::string VAR_SMTP_DNSBL_SCORE = "score";
inline const std::string VAR_SMTP_DNSBL_ZONES = "zones";
// %(spfstat) appears in the two SPF passed messages and in NOTICE_SPF_RESULT; %(spfdomain) appears
// in the HELO messages and in NOTICE_SPF_RESULT.
inline const std::string VAR_SMTP_SPF_RESULT = "spfstat";
inline const std::string VAR_SMTP_SPF_DOMAIN = "spfdomain";
inline const std::string VAR_SMTP_QUERY_SOURCE = "query-source";
// Fills the id after "svid" or "id" in the arbiter scan, re-scan and action messages and in both
// relay delivery messages.
inline const std::string VAR_ARBITER_SVID = "sorvane-id";
inline const std::string VAR_ARBITER_MAILINGID = "mailing-id";
// The verdict class, for example "Spam" in "... as Spam svid 0011"; the action message uses it
// too.
inline const std::string VAR_ARBITER_TYPE = "type";
inline const std::string VAR_ARBITER_ACTION = "action";
// Names the pool in both relay delivery messages ("via %(pool)").
inline const std::string VAR_RELAY_POOL = "pool";
inline const std::string VAR_RELAY = "relay";
inline const std::string VAR_RELAY_IP = "relay-ip";
inline const std::string VAR_RELAY_PORT = "relay-port";
inline const std::string VAR_RELAY_ORIGINAL_RCPTTO = "original-rcptto";

// DEBUG to EMERGENCY each.
extern const log::Range LOG_SECTION_GUARDLINE_RANGE;
extern const log::Range LOG_SECTION_ARBITER_RANGE;
extern const log::Range LOG_SECTION_LDAP_RANGE;
extern const log::Range LOG_SECTION_RELAY_RANGE;
extern const log::Range LOG_SECTION_SNMP_RANGE;

// Each section's default value is its range above, DEBUG to EMERGENCY. A LogConfig can replace it:
// narrowing arbiter to NOTICE through EMERGENCY drops INFO_ARBITER_START but keeps
// NOTICE_ARBITER_SCAN.
extern const log::SectionName LOG_SECTION_GUARDLINE;
extern const log::SectionName LOG_SECTION_ARBITER;
extern const log::SectionName LOG_SECTION_LDAP;
extern const log::SectionName LOG_SECTION_RELAY;
extern const log::SectionName LOG_SECTION_SNMP;

// Each entry carries a unique name, a level that matches its prefix, a section and a default text
// with %(name) placeholders. Names drop the level prefix, so NOTICE_GENERAL_START is
// "general-start".
extern const log::MessageName NOTICE_GENERAL_START;
extern const log::MessageName NOTICE_GENERAL_SHUTDOWN;
extern const log::MessageName NOTICE_GENERAL_RECONFIGURE;
// Connect-time texts open with the connection id followed by three blanks, while per-message texts
// open with the message id.
extern const log::MessageName NOTICE_GUARDLINE_THROTTLED_CONNECT;
extern const log::MessageName NOTICE_GUARDLINE_THROTTLED_MAILFROM;
extern const log::MessageName NOTICE_GUARDLINE_THROTTLED_RCPTTO;
extern const log::MessageName NOTICE_GUARDLINE_BLACKLISTED_CONNECT;
extern const log::MessageName NOTICE_GUARDLINE_BLACKLISTED_MAILFROM;
extern const log::MessageName NOTICE_GUARDLINE_BLACKLISTED_RCPTTO;
extern const log::MessageName NOTICE_GUARDLINE_INVALID_RCPTTO;
extern const log::MessageName NOTICE_GUARDLINE_HIGHLOAD;
extern const log::MessageName NOTICE_GUARDLINE_GREYLISTED_CONNECT;
extern const log::MessageName NOTICE_GUARDLINE_GREYLISTED_RCPTTO;
// These SMTP-in entries log under the library section smtp, not under one of the five sections
// declared here.
extern const log::MessageName NOTICE_ACL_CONNECT_DENIED;
extern const log::MessageName NOTICE_ACL_RELAY_DENIED;
extern const log::MessageName NOTICE_ACL_XCLIENT_DENIED;
extern const log::MessageName NOTICE_ACL_XFORWARD_DENIED;
extern const log::MessageName NOTICE_RELAY_ADDRESS_DENIED;
extern const log::MessageName NOTICE_BATV_DENIED;
extern const log::MessageName NOTICE_BATV_DELAYED_DENY;
// Passes are INFO while denials and rejects are NOTICE, so an smtp range that starts at NOTICE
// keeps the rejects and hides the passes.
extern const log::MessageName INFO_SPF_HELO_PASSED;
extern const log::MessageName NOTICE_SPF_HELO_DENIED;
extern const log::MessageName NOTICE_SPF_HELO_TEMPORARY_REJECT;
extern const log::MessageName NOTICE_SPF_HELO_PERMANENT_REJECT;
extern const log::MessageName INFO_SPF_MAILFROM_PASSED;
extern const log::MessageName NOTICE_SPF_MAILFROM_DENIED;
extern const log::MessageName NOTICE_SPF_MAILFROM_TEMPORARY_REJECT;
extern const log::MessageName NOTICE_SPF_MAILFROM_PERMANENT_REJECT;
extern const log::MessageName NOTICE_SPF_RESULT;
extern const log::MessageName NOTICE_CHECK_MAILFROM_PERMANENT_REJECT;
extern const log::MessageName NOTICE_CHECK_MAILFROM_TEMPORARY_REJECT;
extern const log::MessageName NOTICE_CHECK_RCPTTO_PERMANENT_REJECT;
extern const log::MessageName NOTICE_CHECK_RCPTTO_TEMPORARY_REJECT;
extern const log::MessageName NOTICE_TLS_NOT_ENCRYPTED;
extern const log::MessageName NOTICE_TLS_VERIFICATION_FAILED;
extern const log::MessageName NOTICE_AUTH_FAILED;
extern const log::MessageName NOTICE_BLACKLIST_IP;
extern const log::MessageName NOTICE_BLACKLIST_MAILFROM;
extern const log::MessageName NOTICE_DNSBL_REJECT;
extern const log::MessageName NOTICE_INVALID_RECIPIENT;
extern const log::MessageName NOTICE_ARBITER_SCAN;
extern const log::MessageName NOTICE_ARBITER_RESCAN;
extern const log::MessageName NOTICE_ARBITER_ACTION;
extern const log::MessageName NOTICE_RELAY_DELIVERY;
extern const log::MessageName NOTICE_RELAY_DELIVERY_FAILED;
// Logged under general with the module id; each module kind below has its own start, stopping and
// stopped triple in its own section.
extern const log::MessageName INFO_MODULE_START;
extern const log::MessageName INFO_MODULE_SHUTDOWN;
extern const log::MessageName INFO_MODULE_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_ARBITER_START;
extern const log::MessageName INFO_ARBITER_SHUTDOWN;
extern const log::MessageName INFO_ARBITER_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_LDAP_START;
extern const log::MessageName INFO_LDAP_SHUTDOWN;
extern const log::MessageName INFO_LDAP_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_SMTP_START;
extern const log::MessageName INFO_SMTP_SHUTDOWN;
extern const log::MessageName INFO_SMTP_SHUTDOWN_COMPLETE;
// The reprocessor logs under fridge, while the SMTP relay and velocitor both log under relay.
extern const log::MessageName INFO_REPROCESS_START;
extern const log::MessageName INFO_REPROCESS_SHUTDOWN;
extern const log::MessageName INFO_REPROCESS_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_SMTPOUT_START;
extern const log::MessageName INFO_SMTPOUT_SHUTDOWN;
extern const log::MessageName INFO_SMTPOUT_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_VELOCITOR_START;
extern const log::MessageName INFO_VELOCITOR_SHUTDOWN;
extern const log::MessageName INFO_VELOCITOR_SHUTDOWN_COMPLETE;
// The only module triple whose texts take no placeholder, so a bound module id is simply ignored.
extern const log::MessageName INFO_FRIDGE_START;
extern const log::MessageName INFO_FRIDGE_SHUTDOWN;
extern const log::MessageName INFO_FRIDGE_SHUTDOWN_COMPLETE;
extern const log::MessageName INFO_SNMP_START;
extern const log::MessageName INFO_SNMP_SHUTDOWN;
extern const log::MessageName INFO_SNMP_SHUTDOWN_COMPLETE;

} // namespace common
} // namespace sorvane
} // namespace tamrix
