/*
 * Reads the keyword lines of the <snmp> section into the Config. "enable" sets the SNMP flag in
 * m_config.isSet, the other three keywords fill m_config.snmp, and a subsection or any other
 * keyword is refused. Each value is read as a whole line tagged with the keyword's name.
 */
#include "config/parser/SnmpSectionShim.h"

#include "config/Config.h"
#include "config/parser/FlatSection.h"
#include "libconfig/Boolean.h"
#include "libconfig/IpPort.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

snmp_section_shim::snmp_section_shim(Config& config) : section_shim("snmp"), m_config(config) {}

snmp_section_shim::~snmp_section_shim() = default;

void snmp_section_shim::parseSubsection(const std::string& name, io::InputStream&) const
{
    refuseSubsection(name);
}

void snmp_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    snmp::SnmpConfig& snmp = m_config.snmp;
    if (keyword == "enable") {
        stream >> cfg::value_line(cfg::boolean(m_config.isSet.snmp), "Enable");
    } else if (keyword == "listenaddress") {
        stream >> cfg::value_line(cfg::ip_port(snmp.listenAddress, cfg::BOTH_IP_VERSIONS), "ListenAddress");
        if (snmp.listenAddress.port() == 0)
            snmp.listenAddress.setPort(snmp::SnmpConfig::DEFAULT_PORT);
    } else if (keyword == "community") {
        stream >> cfg::value_line(cfg::quoted_string(snmp.community), "Community");
    } else if (keyword == "usetcp") {
        stream >> cfg::value_line(cfg::boolean(snmp.useTcp), "UseTcp");
    } else {
        refuseCommand(keyword, name(), "<Snmp>", stream);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
