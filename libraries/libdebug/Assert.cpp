/*
 * Raises assertion failures: fail formats its arguments printf-style into a fixed buffer, limits
 * the text and throws AssertionFailed, while failStatement names the exception being handled in a
 * "Statement" failure.
 */
#include "libdebug/Assert.h"

#include <cstdarg>
#include <cstdio>

namespace tamrix {
namespace debug {

void fail(const char* file, unsigned int line, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most 255 characters plus the terminator; a negative result leaves the
    // message empty.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::string message;
    if (length >= 0) {
        message.assign(buffer);
        // The 255 characters that fit are cut further, to 254.
        if (message.size() > MAX_FAIL_MESSAGE)
            message.resize(MAX_FAIL_MESSAGE);
    }
    throw AssertionFailed(message, file, line);
}

void failStatement(const char* file, unsigned int line, const char* statement)
{
    try {
        // Must run inside a handler, since a bare throw needs an exception being handled.
        throw;
    } catch (const std::exception& e) {
        fail(file, line, "Statement '%s' failed: %s", statement, e.what());
    } catch (...) {
        fail(file, line, "Statement '%s' failed", statement);
    }
}

} // namespace debug
} // namespace tamrix
