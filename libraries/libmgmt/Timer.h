// The tick clock of the statistics: counts whole ticks of a fixed length
// since its construction. Given the tick length and a wall clock (the
// system's by default; tests pass their own); produces a tick count that
// never decreases: when the wall clock is set back, no tick passes until it
// has caught up again, and when it jumps forward the skipped ticks pass at
// once. A tick length of zero is an assertion failure. A copy continues on
// its own.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"

#include <cstdint>

namespace tamrix {
namespace mgmt {

class Timer {
public:
    // The source of the current wall-clock time.
    using Clock = base::Timestamp (*)();

    // One tick per second on the system clock.
    Timer();
    explicit Timer(const base::Timeout& update, Clock clock = &base::Timestamp::now);

    // The ticks passed since construction; never below an earlier result.
    uint64_t get() const;

    // The whole ticks in a span, truncated (0 for a span shorter than one
    // tick, 2^64 - 1 for one too long to count).
    uint64_t count(const base::Timeout& span) const;
    // The whole ticks in a read window; a window shorter than one tick is
    // an assertion failure.
    uint64_t window(const base::Timeout& interval) const;

    const base::Timeout& update() const { return m_update; }
    const base::Timestamp& start() const { return m_start; }
    Clock clock() const { return m_clock; }

private:
    base::Timeout m_update;
    Clock m_clock;
    base::Timestamp m_start;
    mutable uint64_t m_last;
};

} // namespace mgmt
} // namespace tamrix
