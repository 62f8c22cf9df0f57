/*
 * Handles "enable" here and hands every other keyword of <guardline> to the admission client's
 * generic section, which fills config.guardline.
 */
#include "config/parser/GuardlineSectionShim.h"

#include "libconfig/Boolean.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"
#include "smtpin/SmtpInConfig.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

guardline_section_shim::guardline_section_shim(smtpin::SmtpInConfig& config)
    : guardline_section(config.guardline, "guardline"), m_config(config)
{
}

guardline_section_shim::~guardline_section_shim() = default;

void guardline_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    // Anything but "enable" is delegated, so the base's handling and its unknown-keyword failure
    // stay in force and only this one word is added.
    if (keyword != "enable")
        return guardline_section::parseCommand(keyword, stream);
    // The flag lives in SmtpInConfig itself, outside the config.guardline that the base fills.
    stream >> cfg::value_line(cfg::boolean(m_config.guardlineEnabled), "Enable");
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
