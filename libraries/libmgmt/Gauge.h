// A statistics gauge: a value that rises and falls (open connections,
// frozen mails) and its mean over a recent window, kept in cyclic rings of
// per-tick samples. Given a tick length and a history length (the ring size
// is history / tick, at least 2) and the changes; produces the current
// value, integer means and the time of the last increment (the start of its
// tick). Reads other than value() and lastChange() are const but first
// bring the rings up to the present. Callers keep decrements balanced with
// increments. A zero tick, a history shorter than two ticks and a window
// shorter than one tick are assertion failures. A copyable value that
// continues on its own; no locking: its owner serialises every use.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libmgmt/PeriodicGauge.h"
#include "libmgmt/Timer.h"

#include <cstdint>

namespace tamrix {
namespace mgmt {

class Gauge {
public:
    Gauge(const base::Timeout& tick, const base::Timeout& history,
          Timer::Clock clock = &base::Timestamp::now);

    void increment(uint64_t n);
    // Leaves lastChange() where it is.
    void decrement(uint64_t n);

    uint64_t value() const;
    // The integer mean over the interval.
    uint64_t average(const base::Timeout& interval) const;
    base::Timestamp lastChange() const;

private:
    base::Timeout m_resolution;
    Timer m_timer;
    PeriodicGauge<Timer> m_gauge;
};

} // namespace mgmt
} // namespace tamrix
