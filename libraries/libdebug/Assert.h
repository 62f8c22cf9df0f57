// The one routine behind every check of the system, and the macros that call
// it with the check's source text:
//   TAMRIX_ASSERT(cond)     "Assertion '<cond>' failed"
//   TAMRIX_EXPECT(call)     "Expectation '<call>' failed"; the call is always made
//   TAMRIX_STATEMENT(stmt)  "Statement '<stmt>' failed: <what>" if stmt throws
//   TAMRIX_FAIL(fmt, ...)   a fixed text for a branch no valid state reaches
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace debug {

// Formats like printf, cuts the text to MAX_FAIL_MESSAGE characters and
// throws AssertionFailed.
[[noreturn]] void fail(const char* file, unsigned int line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

constexpr unsigned int MAX_FAIL_MESSAGE = 254;

// Turns the exception being handled into the "Statement" assertion failure.
[[noreturn]] void failStatement(const char* file, unsigned int line, const char* statement);

} // namespace debug
} // namespace tamrix

#define TAMRIX_ASSERT(cond)                                                             \
    do {                                                                                \
        if (!(cond))                                                                    \
            ::tamrix::debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", #cond); \
    } while (0)

#define TAMRIX_EXPECT(call)                                                               \
    do {                                                                                  \
        if (!(call))                                                                      \
            ::tamrix::debug::fail(__FILE__, __LINE__, "Expectation '%s' failed", #call); \
    } while (0)

#define TAMRIX_STATEMENT(stmt)                                           \
    do {                                                                 \
        try {                                                            \
            stmt;                                                        \
        } catch (...) {                                                  \
            ::tamrix::debug::failStatement(__FILE__, __LINE__, #stmt);   \
        }                                                                \
    } while (0)

#define TAMRIX_FAIL(...) ::tamrix::debug::fail(__FILE__, __LINE__, __VA_ARGS__)
