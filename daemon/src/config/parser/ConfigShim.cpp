#include "config/parser/ConfigShim.h"

#include "config/Config.h"
#include "config/parser/GeneralSectionShim.h"
#include "config/parser/LoggingSectionShim.h"
#include "libconfig/BadDirective.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

config_shim::config_shim(Config& config) : m_config(config) {}

config_shim::~config_shim() = default;

void config_shim::parseFragment(io::InputStream& stream) const
{
    // Blank and comment lines at the end of a file leave nothing to parse.
    if (stream.peek() == -1)
        return;
    const general_section_shim general(m_config);
    const logging_section_shim logging(m_config.log);
    const io::input_shims::alternate rest(logging, tamrix::config::input_shims::processing_error);
    stream >> io::input_shims::alternate(general, rest);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
