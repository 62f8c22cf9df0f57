// A settable wall clock for the statistics tests: Counter, Gauge and Timer
// read it through the clock hook instead of the system clock.
#pragma once

#include "libbase/Timestamp.h"

#include <cstdint>

namespace tamrix {
namespace mgmt {
namespace test {

// Seconds since the epoch that fakeClock() returns; tests set it.
extern double fakeNow;

base::Timestamp fakeClock();

// A tick clock that returns whatever tick the test put in *now.
struct FakeTimer {
    const uint64_t* now;
    uint64_t get() const { return *now; }
};

} // namespace test
} // namespace mgmt
} // namespace tamrix
