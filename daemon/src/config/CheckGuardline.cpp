#include "config/Checks.h"

#include "config/Config.h"
#include "libdebug/Exception.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"

namespace tamrix {
namespace sorvane {
namespace config {

void checkGuardline(const Config& config)
{
    if (!config.smtpin.guardlineEnabled) {
        io::g_stdout << "Guardline is disabled.\n" << io::output_shims::flush;
        return;
    }
    // The server and discovery checks need the guardline session client.
    throw debug::Exception("not implemented", __FILE__, __LINE__);
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
