// A configuration change that the running daemon refuses (a reconfiguration
// that would need files it can no longer read). It adds nothing to
// debug::Exception but its type.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

class ConfigException : public debug::Exception {
public:
    ConfigException(const std::string& message, const char* file, unsigned int line);
    ~ConfigException() override;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
