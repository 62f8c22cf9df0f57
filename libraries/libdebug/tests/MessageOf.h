// Test helpers that run a call and give the message of what it threw, so a
// test can compare exact failure texts in one expression.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace debug {
namespace test {

// The message of the debug::Exception the call threw, or "no exception".
template <class F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    return "no exception";
}

// The message of the AssertionFailed the call threw, or "no assertion";
// other exceptions pass.
template <class F>
std::string assertionOf(F f)
{
    try {
        f();
    } catch (const AssertionFailed& e) {
        return e.message();
    }
    return "no assertion";
}

} // namespace test
} // namespace debug
} // namespace tamrix
