// A sender rule of the database's answer that cannot be built: an unknown
// mail type or condition type, a parameter without its colon, or a pattern
// that does not compile. The message says which.
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace sender {

class InvalidSenderRule : public debug::Exception {
public:
    InvalidSenderRule(const std::string& message, const char* file, unsigned int line);
};

} // namespace sender
} // namespace tamrix
