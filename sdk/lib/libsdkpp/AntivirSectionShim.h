// The reader of the <antivir> subsection of <spamengine> over a scan
// configuration: "enable" (boolean), "port" (16-bit), "maxpoolsize",
// "maxscandepth", "maxscansize" (32-bit numbers) and "extensions" (a
// quoted list, see splitExtensions; an empty text means every attachment
// is scanned). Anything else fails as in section_shim. Value errors carry
// the keyword's name; a setting the configuration refuses
// (InvalidArgumentError, as port 0) passes through unchanged.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sdkpp {

class Config;

class antivir_section_shim : public config::input_shims::section_shim {
public:
    explicit antivir_section_shim(Config& config);
    ~antivir_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace sdkpp
} // namespace tamrix
