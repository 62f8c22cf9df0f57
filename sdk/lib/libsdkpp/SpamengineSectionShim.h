// The reader of the configuration file's <spamengine> section over a scan
// configuration: "server" (host, optional port, optional "prio" and a
// priority; port 0 or none is DEFAULT_SERVER_PORT, priority 0 when none)
// adds a classification-database server; "enablegtube" (boolean),
// "socksproxy" (host and port, optional "user" and "password" with quoted
// texts; credentials are set only when either is given) and
// "dangerousextensions" (a quoted list, see splitExtensions),
// "clientidentity" (a quoted text) and "mailingidkey" (8 hexadecimal
// digits) set the engine's settings; the <antivir> subsection is read by
// antivir_section_shim. Anything else fails as in section_shim. Value
// errors carry the keyword's name; a setting the configuration refuses
// (InvalidArgumentError) passes through unchanged.
#pragma once

#include "libconfig/SectionShim.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

class Config;

class spamengine_section_shim : public config::input_shims::section_shim {
public:
    static constexpr std::uint16_t DEFAULT_SERVER_PORT = 55555;

    explicit spamengine_section_shim(Config& config);
    ~spamengine_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace sdkpp
} // namespace tamrix
