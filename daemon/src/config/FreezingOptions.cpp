/*
 * Registers the freezing switch and the fridge directory on the parser's "Freezing options"
 * section, and copies only the options actually given into the configuration.
 */
#include "config/FreezingOptions.h"

#include "config/Config.h"
#include "libutil/Getopt.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

FreezingOptions::FreezingOptions(util::Getopt& getopt)
    : m_enable(util::OptionHelp("enable/disable freezing"), false),
      m_directory(util::OptionHelp("set the fridge directory", "DIR"), std::string())
{
    util::Getopt::Section& section = getopt.getSection("Freezing options");
    section.add(m_enable, "freezing");
    section.add(m_enable, "no-freezing");
    section.add(m_directory, "fridge-dir");
}

void FreezingOptions::evaluate(Config& config) const
{
    // An option that was not given leaves what the file set, so the command line only overrides; a
    // directory given replaces the file's fridge directory.
    if (m_enable.isSet())
        config.isSet.freezing = m_enable.value();
    if (m_directory.isSet())
        config.fridge.directory = io::Path(m_directory.value());
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
