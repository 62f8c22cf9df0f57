// A monotonic statistics counter: the total of events since creation and
// its growth over a recent window (the last second, minute, hour, day,
// month), kept in cyclic rings of closed ticks. Given a tick length and a
// history length (the ring size is history / tick, at least 2) and the
// events; produces totals, growths with the span they really cover, the
// creation time and the time of the last increment (each the start of its
// tick). Events of the open tick count in the total but in no growth. Reads
// are const but first bring the rings up to the present. A zero tick, a
// history shorter than two ticks and a window shorter than one tick are
// assertion failures. A copyable value that continues on its own; no
// locking: its owner serialises every use.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libmgmt/PeriodicCounter.h"
#include "libmgmt/Timer.h"

#include <cstdint>
#include <utility>

namespace tamrix {
namespace mgmt {

class Counter {
public:
    Counter(const base::Timeout& tick, const base::Timeout& history,
            Timer::Clock clock = &base::Timestamp::now);

    // Counts n events now.
    void increment(uint64_t n);

    // The total and the span since creation it covers (at least one tick).
    std::pair<uint64_t, base::Timeout> value() const;
    // The growth over the interval and the interval actually covered.
    std::pair<uint64_t, base::Timeout> delta(const base::Timeout& interval) const;

    base::Timestamp created() const;
    base::Timestamp lastChange() const;

private:
    base::Timeout m_resolution;
    Timer m_timer;
    PeriodicCounter<Timer> m_counter;
};

} // namespace mgmt
} // namespace tamrix
