// The <snmp> section: "enable" (boolean) switches the agent on or off,
// "listenaddress" (an address of either version, optionally a port; port 0
// or none is the SNMP port), "community" (quoted) and "usetcp" (boolean).
// Once the opening line is read every failure is hard, like any section's;
// another keyword or a subsection line is "bad directive `<word>'". Value
// errors carry the keyword's name.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class snmp_section_shim : public tamrix::config::input_shims::section_shim {
public:
    explicit snmp_section_shim(Config& config);
    ~snmp_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
