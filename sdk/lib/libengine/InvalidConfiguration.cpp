/*
 * Builds the exception by handing the message, source file and line unchanged to debug::Exception.
 */
#include "libengine/InvalidConfiguration.h"

namespace tamrix {
namespace engine {

InvalidConfiguration::InvalidConfiguration(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

} // namespace engine
} // namespace tamrix
