// The <freezing> section: "enable" (boolean) switches freezing on or off,
// "fridgedirectory" (quoted path), "maxfrozenmails", "maxthawtasks" (the
// store's thaw tasks and the arbiter's thaw threads alike),
// "checkinterval" (seconds), "maxfreezingtime" (seconds by day, optionally
// seconds by night, 0 when missing), "daytime" (two times of day H:M, the
// daytime window) and "invalidrecipientlimit". Once the opening line is read
// every failure is hard, like any section's; another keyword or a
// subsection line is "bad directive `<word>'". Value errors carry the
// keyword's name.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class freezing_section_shim : public tamrix::config::input_shims::section_shim {
public:
    explicit freezing_section_shim(Config& config);
    ~freezing_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
