// An engine setting that cannot work, such as a working directory the
// engine may not read or write; the message says which.
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace engine {

class InvalidConfiguration : public debug::Exception {
public:
    InvalidConfiguration(const std::string& message, const char* file, unsigned int line);
};

} // namespace engine
} // namespace tamrix
