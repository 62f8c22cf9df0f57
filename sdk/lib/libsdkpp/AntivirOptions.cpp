/*
 * Registers the antivirus switch and port on the command-line parser when constructed. After
 * parsing, evaluate copies into a Config only the options the user actually gave, so settings
 * already in the Config survive when an option is absent.
 */
#include "libsdkpp/AntivirOptions.h"

#include "libsdkpp/Config.h"
#include "libutil/Getopt.h"

#include <cstdint>

namespace tamrix {
namespace sdkpp {

AntivirOptions::AntivirOptions(util::Getopt& getopt)
    : m_enable(util::OptionHelp("enable/disable signature based virus scanning"), false),
      m_port(util::OptionHelp("virus scanner port", "PORT"), 1, 65535, 0)
{
    util::Getopt::Section& section = getopt.getSection("Antivir options");
    // Both names are registered on the same BoolOption, so whichever appears decides its value.
    section.add(m_enable, "antivir");
    section.add(m_enable, "no-antivir");
    section.add(m_port, "antivir-port");
}

void AntivirOptions::evaluate(Config& config) const
{
    if (m_enable.isSet())
        config.setEnableAntivir(m_enable.value());
    if (m_port.isSet())
        config.setAntivirPort(static_cast<std::uint16_t>(m_port.value()));
}

} // namespace sdkpp
} // namespace tamrix
