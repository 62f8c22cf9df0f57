// The one failure of a user's command line: an unknown option or command, a
// missing or invalid option value. Carries the message, file and line of its
// base; the command-line parser raises it, the program prints its message.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace util {

class IllegalCommandline : public debug::Exception {
public:
    IllegalCommandline(const std::string& message, const char* file, unsigned int line);
    ~IllegalCommandline() override;
};

} // namespace util
} // namespace tamrix
