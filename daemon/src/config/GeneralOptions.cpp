/*
 * Reads the configuration file named by --config, from a path or from standard input, into the
 * configuration, then lays the working-directory and always-reload options over it; configFile()
 * computes the same name for later error messages.
 */
#include "config/GeneralOptions.h"

#include "config/ChrootPath.h"
#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "libio/InputStream.h"
#include "libio/Path.h"
#include "libio/posix/StandardStreams.h"
#include "libutil/Getopt.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

namespace {

// The name under which the configuration is read from standard input.
const char* const STANDARD_INPUT = "-";

} // namespace

GeneralOptions::GeneralOptions(util::Getopt& getopt)
    : m_config(util::OptionHelp("configuration file", "FILE"), std::string()),
      m_workingDirectory(util::OptionHelp("working directory (*)", "DIR"), std::string()),
      m_alwaysReload(util::OptionHelp("always reload the TLS files on reconfiguration"), false)
{
    util::Getopt::Section& section = getopt.getSection("General options");
    section.add(m_config, "config", 'c');
    section.add(m_workingDirectory, "working-dir", 'w');
    section.add(m_alwaysReload, "always-reload");
}

std::string GeneralOptions::configFile(const io::Path& root) const
{
    // Without --config the result is empty; "-" is returned unchanged, since standard input has no
    // path to re-root.
    if (!m_config.isSet() || m_config.value() == STANDARD_INPUT)
        return m_config.isSet() ? m_config.value() : std::string();
    io::Path path(m_config.value());
    // An empty root means the first start, so the path is used as given; otherwise makeChrootPath
    // adjusts it to the root the process runs in.
    if (!root.empty())
        makeChrootPath(path, root);
    return path.toString();
}

void GeneralOptions::evaluate(Config& config, const io::Path& root) const
{
    if (m_config.isSet()) {
        // The file is parsed first so that every option applied afterwards overrides its settings.
        const parser::config_shim file(config);
        if (m_config.value() == STANDARD_INPUT)
            file.parseFile(io::g_stdin, io::Path(STANDARD_INPUT));
        else
            file.parseFile(io::Path(configFile(root)));
    }
    if (m_workingDirectory.isSet()) {
        // The one directory goes into three records (scan library, Unix daemon and general
        // settings) and is marked as given.
        const io::Path directory(m_workingDirectory.value());
        config.sdk.setWorkDirectory(directory);
        config.daemon.workingDirectory = directory;
        config.general.workingDirectory = directory;
        config.isSet.workingDirectory = true;
    }
    if (m_alwaysReload.isSet())
        config.general.alwaysReload = m_alwaysReload.value();
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
