#include "config/parser/ConfigShim.h"

#include "config/Config.h"
#include "config/parser/FreezingSectionShim.h"
#include "config/parser/GeneralSectionShim.h"
#include "config/parser/GuardlineSectionShim.h"
#include "config/parser/LdapSectionShim.h"
#include "config/parser/LoggingSectionShim.h"
#include "config/parser/SmtpRelaySectionShim.h"
#include "config/parser/SmtpServerSectionShim.h"
#include "config/parser/SnmpSectionShim.h"
#include "config/parser/SpamengineSectionShim.h"
#include "config/parser/TlsSectionShim.h"
#include "config/parser/UsersettingsSectionShim.h"
#include "config/parser/VelocitorSectionShim.h"
#include "libconfig/BadDirective.h"
#include "libio/IoException.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

config_shim::config_shim(Config& config) : m_config(config) {}

config_shim::~config_shim() = default;

void config_shim::parseFragment(io::InputStream& stream) const
{
    // Blank and comment lines at the end of a file leave nothing to parse.
    if (stream.peek() == -1)
        return;
    const general_section_shim general(m_config);
    const logging_section_shim logging(m_config.log);
    const smtp_server_section_shim smtpserver(m_config);
    const smtp_relay_section_shim smtprelay(m_config.smtpout);
    const guardline_section_shim guardline(m_config.smtpin);
    const tls_section_shim tls(m_config.smtpin.tls, filename());
    const spamengine_section_shim spamengine(m_config, filename());
    const snmp_section_shim snmp(m_config);
    const freezing_section_shim freezing(m_config);
    const usersettings_section_shim usersettings(m_config);
    const ldap_section_shim ldap(m_config.ldap, m_config.isSet.ldap);
    const velocitor_section_shim velocitor(m_config);
    // Tried in this order; a section whose opening line does not match
    // goes back to where the fragment began, while a hard failure keeps
    // its position, so that the error names the line at fault.
    const io::input_shim* const sections[] = {
        &general,
        &logging,
        &smtpserver,
        &smtprelay,
        &guardline,
        &tls,
        &spamengine,
        &snmp,
        &freezing,
        &usersettings,
        &velocitor,
        &ldap,
    };
    const std::int64_t start = stream.tell();
    for (const io::input_shim* section : sections) {
        try {
            stream >> *section;
            return;
        } catch (const io::MatchFailed&) {
            stream.rewind(start);
        }
    }
    stream >> tamrix::config::input_shims::processing_error;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
