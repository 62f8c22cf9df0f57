// The daemon's <spamengine> section: "threads" (the arbiter's worker
// threads) and "temprejectonerror" (boolean: a scan error refuses the mail
// for now) and the <nofilter> subsection, which fills the arbiter's
// no-filter settings; every other line belongs to the scan engine's own
// section reader. Value errors carry the keyword's name.
#pragma once

#include "libsdkpp/SpamengineSectionShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class spamengine_section_shim : public ::tamrix::sdkpp::spamengine_section_shim {
public:
    explicit spamengine_section_shim(Config& config);
    ~spamengine_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
