/*
 * Prepares and reads the <logging> section. The daemon's log section names and message names are
 * first put into the LogConfig from two fixed tables, then the library's generic logging section
 * reads the lines, starting each syslog sink from a configuration built here. The two helpers are
 * static and use no member state. parse always registers before it reads, and the shim keeps only
 * a reference to the configuration it fills.
 */
#include "config/parser/LoggingSectionShim.h"

#include "common/Logging.h"
#include "common/Product.h"
#include "libconfig/LoggingSection.h"
#include "libfridge/Logging.h"
#include "libio/InputStream.h"
#include "liblog/Sections.h"
#include "libsmtp/SmtpLogging.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace {

// The daemon's log sections, from the general one through SNMP. registerNames adds each entry to
// config.sections in table order, and a section left out of this table is not registered by this
// shim.
const log::SectionName* const SECTIONS[] = {&log::sections::LOG_SECTION_GENERAL,
                                            &smtp::logging::LOG_SECTION_SMTP,
                                            &common::LOG_SECTION_RELAY,
                                            &common::LOG_SECTION_ARBITER,
                                            &common::LOG_SECTION_LDAP,
                                            &tamrix::fridge::logging::LOG_SECTION_FRIDGE,
                                            &common::LOG_SECTION_GUARDLINE,
                                            &common::LOG_SECTION_SNMP};

// The notices the daemon can log, grouped by origin: general start, shutdown and reconfigure, the
// SMTP dialogue, admission throttling and blacklisting, access lists, BATV and SPF, sender and
// recipient checks, TLS, authentication, blacklists, the arbiter and relay delivery. registerNames
// adds every entry to config.messages.
const log::MessageName* const MESSAGES[] = {&common::NOTICE_GENERAL_START,
                                            &common::NOTICE_GENERAL_SHUTDOWN,
                                            &common::NOTICE_GENERAL_RECONFIGURE,
                                            &smtp::logging::NOTICE_SMTP_CONNECT,
                                            &smtp::logging::NOTICE_SMTP_DISCONNECT,
                                            &smtp::logging::NOTICE_SMTP_HELO,
                                            &smtp::logging::NOTICE_SMTP_MAILFROM,
                                            &smtp::logging::NOTICE_SMTP_RCPTTO,
                                            &smtp::logging::NOTICE_SMTP_DATA,
                                            &smtp::logging::NOTICE_SMTP_ENDOFDATA,
                                            &smtp::logging::NOTICE_SMTP_RESET,
                                            &smtp::logging::NOTICE_SMTP_QUIT,
                                            &smtp::logging::NOTICE_SMTP_XCLIENT,
                                            &smtp::logging::NOTICE_SMTP_XFORWARD,
                                            &smtp::logging::NOTICE_SMTP_AUTH,
                                            &smtp::logging::NOTICE_SMTP_STARTTLS,
                                            &smtp::logging::NOTICE_SMTP_TLSUPGRADED,
                                            &smtp::logging::NOTICE_SMTP_TLSUPGRADEFAILED,
                                            &smtp::logging::NOTICE_SMTP_SYNTAX_ERROR,
                                            &smtp::logging::NOTICE_SMTP_SYNTAX_ERROR_CONNECTION,
                                            &smtp::logging::NOTICE_SMTP_REJECT,
                                            &smtp::logging::NOTICE_SMTP_REJECT_CONNECTION,
                                            &common::NOTICE_GUARDLINE_THROTTLED_CONNECT,
                                            &common::NOTICE_GUARDLINE_THROTTLED_MAILFROM,
                                            &common::NOTICE_GUARDLINE_THROTTLED_RCPTTO,
                                            &common::NOTICE_GUARDLINE_BLACKLISTED_CONNECT,
                                            &common::NOTICE_GUARDLINE_BLACKLISTED_MAILFROM,
                                            &common::NOTICE_GUARDLINE_BLACKLISTED_RCPTTO,
                                            &common::NOTICE_GUARDLINE_INVALID_RCPTTO,
                                            &common::NOTICE_GUARDLINE_HIGHLOAD,
                                            &common::NOTICE_GUARDLINE_GREYLISTED_CONNECT,
                                            &common::NOTICE_GUARDLINE_GREYLISTED_RCPTTO,
                                            &common::NOTICE_ACL_CONNECT_DENIED,
                                            &common::NOTICE_ACL_RELAY_DENIED,
                                            &common::NOTICE_ACL_XCLIENT_DENIED,
                                            &common::NOTICE_ACL_XFORWARD_DENIED,
                                            &common::NOTICE_RELAY_ADDRESS_DENIED,
                                            &common::NOTICE_BATV_DENIED,
                                            &common::NOTICE_BATV_DELAYED_DENY,
                                            &common::NOTICE_SPF_HELO_DENIED,
                                            &common::NOTICE_SPF_HELO_TEMPORARY_REJECT,
                                            &common::NOTICE_SPF_HELO_PERMANENT_REJECT,
                                            &common::NOTICE_SPF_MAILFROM_DENIED,
                                            &common::NOTICE_SPF_MAILFROM_TEMPORARY_REJECT,
                                            &common::NOTICE_SPF_MAILFROM_PERMANENT_REJECT,
                                            &common::NOTICE_SPF_RESULT,
                                            &common::NOTICE_CHECK_MAILFROM_PERMANENT_REJECT,
                                            &common::NOTICE_CHECK_MAILFROM_TEMPORARY_REJECT,
                                            &common::NOTICE_CHECK_RCPTTO_PERMANENT_REJECT,
                                            &common::NOTICE_CHECK_RCPTTO_TEMPORARY_REJECT,
                                            &common::NOTICE_TLS_NOT_ENCRYPTED,
                                            &common::NOTICE_TLS_VERIFICATION_FAILED,
                                            &common::NOTICE_AUTH_FAILED,
                                            &common::NOTICE_BLACKLIST_IP,
                                            &common::NOTICE_BLACKLIST_MAILFROM,
                                            &common::NOTICE_DNSBL_REJECT,
                                            &common::NOTICE_INVALID_RECIPIENT,
                                            &common::NOTICE_ARBITER_SCAN,
                                            &common::NOTICE_ARBITER_RESCAN,
                                            &common::NOTICE_ARBITER_ACTION,
                                            &common::NOTICE_RELAY_DELIVERY,
                                            &common::NOTICE_RELAY_DELIVERY_FAILED};

} // namespace

// Only a reference is kept, so the LogConfig must outlive the shim, since parse writes into it.
logging_section_shim::logging_section_shim(log::LogConfig& config) : m_config(config) {}

logging_section_shim::~logging_section_shim() = default;

// Walks both tables and calls set once for each entry, sections first and then messages, passing
// the catalogue object the pointer refers to.
void logging_section_shim::registerNames(log::LogConfig& config)
{
    for (const log::SectionName* section : SECTIONS)
        config.sections.set(*section);
    for (const log::MessageName* message : MESSAGES)
        config.messages.set(*message);
}

// Builds a fresh SyslogConfig on each call, starting from the values its type begins with and
// overriding only the range, the ident, the facility and keepOpen.
log::SyslogConfig logging_section_shim::syslogDefaults()
{
    log::SyslogConfig defaults;
    // The range spans from the least severe syslog level to the most severe.
    defaults.range = log::Range(log::levels::DEBUG, log::levels::EMERGENCY);
    // The ident comes from common::SORVANE_PROGRAM_NAME, so system-log lines carry the program
    // name defined there.
    defaults.ident = common::SORVANE_PROGRAM_NAME;
    // The standard syslog mail facility is used.
    defaults.facility = log::FACILITY_MAIL;
    defaults.keepOpen = 1;
    return defaults;
}

// Registration comes first so that the daemon's names are already in m_config when logging_section
// reads the section's lines.
void logging_section_shim::parse(io::InputStream& stream) const
{
    registerNames(m_config);
    // syslogDefaults() is built anew for each parse and handed to logging_section together with
    // m_config, which it fills.
    stream >> tamrix::config::input_shims::logging_section(m_config, syslogDefaults());
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
