/*
 * Reads the keywords of the antivir configuration section and writes each value into the Config
 * given at construction. Each known keyword reads one value line, labelled for error messages, and
 * hands the parsed value to the matching Config setter. Any other keyword goes to the base
 * section_shim. The Config is held by reference and must outlive the shim.
 */
#include "libsdkpp/AntivirSectionShim.h"

#include "libconfig/Boolean.h"
#include "libconfig/QuotedString.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/SplitExtensions.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

namespace cfg = config::input_shims;

antivir_section_shim::antivir_section_shim(Config& config) : section_shim("antivir"), m_config(config) {}

antivir_section_shim::~antivir_section_shim() = default;

void antivir_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    using io::input_shims::integer;
    if (keyword == "enable") {
        bool enable = false;
        stream >> cfg::value_line(cfg::boolean(enable), "Enable");
        m_config.setEnableAntivir(enable);
    } else if (keyword == "port") {
        unsigned short port = 0;
        // Parsed straight into 16 bits, so the stream refuses ports above 65535; port 0 is left
        // for setAntivirPort to refuse.
        stream >> cfg::value_line(integer<unsigned short>(port), "Port");
        m_config.setAntivirPort(port);
    } else if (keyword == "maxpoolsize") {
        unsigned int size = 0;
        stream >> cfg::value_line(integer<unsigned int>(size), "MaxPoolSize");
        m_config.setAntivirMaxPoolSize(size);
    } else if (keyword == "maxscandepth") {
        unsigned int depth = 0;
        stream >> cfg::value_line(integer<unsigned int>(depth), "MaxScanDepth");
        m_config.setAntivirMaxScanDepth(depth);
    } else if (keyword == "maxscansize") {
        unsigned int size = 0;
        stream >> cfg::value_line(integer<unsigned int>(size), "MaxScanSize");
        // "maxscansize" sets the archive maximum file size, not the pool size or the depth.
        m_config.setAntivirArcMaxFileSize(size);
    } else if (keyword == "extensions") {
        std::string text;
        stream >> cfg::value_line(cfg::quoted_string(text), "Extensions");
        m_config.setAntivirExtensions(splitExtensions(text));
        // This runs after the list is set, so the raw text decides scan-always in the end: empty
        // text turns it on and any other text turns it off.
        m_config.setAntivirScanAlways(text.empty());
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace sdkpp
} // namespace tamrix
