// The daemon's <spamengine> section: "threads" (the arbiter's worker
// threads), "temprejectonerror" (boolean: a scan error refuses the mail
// for now), "clientkeyfile" and "serverkeyfile" (quoted paths of the
// classification-database keys, a relative one taken below the file's
// directory; read later, by Config::loadFiles) and the <nofilter>
// subsection, which fills the arbiter's no-filter settings; every other
// line belongs to the scan engine's own section reader. Value errors carry
// the keyword's name.
#pragma once

#include "libio/Path.h"
#include "libsdkpp/SpamengineSectionShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class spamengine_section_shim : public ::tamrix::sdkpp::spamengine_section_shim {
public:
    spamengine_section_shim(Config& config, const io::Path& configFile);
    ~spamengine_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
    io::Path m_configFile;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
