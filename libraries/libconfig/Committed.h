// Runs a piece of parsing whose mismatches are hard: a MatchFailed thrown by
// the body becomes a ParseFailed with the same message, file and line, so no
// other alternative is tried over input the body has claimed. Other failures
// pass through unchanged.
#pragma once

#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

template <class Body>
void committed(Body body)
{
    try {
        body();
    } catch (const io::MatchFailed& e) {
        throw io::ParseFailed(e.message(), e.file(), e.line());
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
