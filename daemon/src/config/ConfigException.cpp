/*
 * Defines the refused-configuration exception's constructor and destructor, which pass message,
 * file and line unchanged to debug::Exception.
 */
#include "config/ConfigException.h"

namespace tamrix {
namespace sorvane {
namespace config {

ConfigException::ConfigException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

ConfigException::~ConfigException() = default;

} // namespace config
} // namespace sorvane
} // namespace tamrix
