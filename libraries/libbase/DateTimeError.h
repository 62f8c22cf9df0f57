// The failure of a date or time that cannot be represented or read. Given an
// optional reason; its message is "Invalid datetime" or
// "Invalid datetime: '<reason>'".
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace base {

class DateTimeError : public debug::InvalidArgumentException {
public:
    DateTimeError(const char* file, unsigned int line);
    DateTimeError(const std::string& text, const char* file, unsigned int line);
};

} // namespace base
} // namespace tamrix
