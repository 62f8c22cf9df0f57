/*
 * Extends the scan engine's <spamengine> section reader, built over config.sdk, with daemon
 * keywords. These are the arbiter's thread count, its behaviour on scan errors, two key-file paths
 * tied to the config file, and a <nofilter> subsection. Every other keyword and subsection name is
 * passed on to the base reader.
 */
#include "config/parser/SpamengineSectionShim.h"

#include "config/Config.h"
#include "config/parser/PathLine.h"
#include "libconfig/Boolean.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libsdkpp/NofilterSectionShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

spamengine_section_shim::spamengine_section_shim(Config& config, const io::Path& configFile)
    : ::tamrix::sdkpp::spamengine_section_shim(config.sdk), m_config(config), m_configFile(configFile)
{
}

spamengine_section_shim::~spamengine_section_shim() = default;

void spamengine_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // Only "nofilter" is handled here; returning the base call hands every other subsection name
    // to the engine's reader.
    if (name != "nofilter")
        return ::tamrix::sdkpp::spamengine_section_shim::parseSubsection(name, stream);
    stream >> ::tamrix::sdkpp::nofilter_section_shim(m_config.arbiter.nofilter);
}

void spamengine_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "threads") {
        stream >> cfg::value_line(io::input_shims::integer<unsigned int>(m_config.arbiter.arbiterThreads),
                                  "Threads");
    } else if (keyword == "temprejectonerror") {
        stream >> cfg::value_line(cfg::boolean(m_config.arbiter.tempfailOnScanError), "TempRejectOnError");
    } else if (keyword == "clientkeyfile") {
        // m_configFile is passed so a relative key path is taken below the config file's
        // directory; the key file itself is read later.
        readPathLine(stream, "ClientKeyFile", m_configFile, m_config.svdbKeyFiles.client);
    } else if (keyword == "serverkeyfile") {
        readPathLine(stream, "ServerKeyFile", m_configFile, m_config.svdbKeyFiles.server);
    } else {
        ::tamrix::sdkpp::spamengine_section_shim::parseCommand(keyword, stream);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
