/*
 * Builds the message of a DateTimeError, with or without a quoted reason, and passes it with the
 * throwing file and line to InvalidArgumentException.
 */
#include "libbase/DateTimeError.h"

namespace tamrix {
namespace base {

DateTimeError::DateTimeError(const char* file, unsigned int line)
    : debug::InvalidArgumentException("Invalid datetime", file, line)
{
}

DateTimeError::DateTimeError(const std::string& text, const char* file, unsigned int line)
    : debug::InvalidArgumentException("Invalid datetime: '" + text + "'", file, line)
{
}

} // namespace base
} // namespace tamrix
