/*
 * Lets the generic daemon section read every <general> line, then spreads a working directory it
 * has just read to the scan engine and to the configuration's own settings.
 */
#include "config/parser/GeneralSectionShim.h"

#include "config/Config.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

general_section_shim::general_section_shim(Config& config)
    : daemon_section(config.daemon, "general"), m_config(config)
{
}

general_section_shim::~general_section_shim() = default;

void general_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    // The base must run first, because it stores the path in daemon.workingDirectory that the
    // lines below copy. If it throws, nothing is copied.
    daemon_section::parseCommand(keyword, stream);
    if (keyword != "workingdirectory")
        return;
    const io::Path& directory = m_config.daemon.workingDirectory;
    m_config.sdk.setWorkDirectory(directory);
    m_config.general.workingDirectory = directory;
    // The directory is marked as given only after all three copies were made.
    m_config.isSet.workingDirectory = true;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
