// The keywords of a guardline section, filling the admission client's
// settings: "server" lines add admission servers by priority (port 22222
// where none is written), "datatimeout" (or "timeout") sets the request
// time-out, a bare number counting milliseconds, "broadcastaddress" lines
// add discovery addresses by priority (an IP address; port 22222 where none
// is written; an address is kept once per priority) and "broadcasttimeout"
// sets how long a discovered server stays known, a bare number counting
// seconds. Given the settings to fill and the section name. Value errors
// carry the keyword's name ("DataTimeout: timeout (ms) expected"); a
// broadcast address given as a host name is debug::InvalidArgumentException
// "Invalid IP address" from the address type, without position. Unknown
// keywords and every nested block fail as in section_shim.
#pragma once

#include "libconfig/SectionShim.h"
#include "libguardline/GuardlineClientPoolConfig.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class guardline_section : public section_shim {
public:
    static constexpr unsigned short DEFAULT_PORT = 22222;

    guardline_section(guardline::GuardlineClientPoolConfig& config, const std::string& name);
    ~guardline_section() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    guardline::GuardlineClientPoolConfig& m_config;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
