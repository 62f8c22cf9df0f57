/*
 * Builds a parse failure whose message is the cause's message with one more configuration position
 * added, while the source file and line stay the cause's.
 */
#include "libconfig/ConfigFileException.h"

namespace tamrix {
namespace config {
namespace input_shims {

ConfigFileException::ConfigFileException(const io::ParseFailed& cause, const io::Path& path,
                                         unsigned int line, bool included)
    : io::ParseFailed(cause.message() + (included ? ", included from '" : ", in '") +
                          path.toString() + "' line " + std::to_string(line),
                      cause.file(), cause.line())
{
}

ConfigFileException::~ConfigFileException() = default;

} // namespace input_shims
} // namespace config
} // namespace tamrix
