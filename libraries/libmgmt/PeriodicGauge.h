// The tick-based cascade behind a Gauge: the current value, sampled at the
// end of every tick into rings (level 0 one sample per tick, level i the
// mean of each full cycle of level i-1), from which the mean over a recent
// window is read. Given the base (ring size and ratio between levels, at
// least 2) and a tick clock (Timer or any type with a const get() returning
// a never-decreasing tick count); produces the value, means and tick
// numbers. Reads other than value() first close every tick that has passed.
// A base below 2, a window of 0 ticks and a clock that goes back are
// assertion failures. A copyable value; no locking.
#pragma once

#include "libdebug/Assert.h"
#include "libmgmt/Cascade.h"
#include "libmgmt/CyclicAverage.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace mgmt {

template <class Timer>
class PeriodicGauge {
public:
    PeriodicGauge(uint64_t base, Timer timer)
        : m_base(base), m_timer(timer), m_ticks(0), m_value(0), m_lastChange(0)
    {
        if (m_base < 2)
            TAMRIX_FAIL("history must span at least two ticks");
        m_ticks = m_lastChange = m_timer.get();
    }

    // Closes the open tick with the current value as its sample.
    void advance() const { close(1); }

    // Closes every tick that has passed.
    void update() const
    {
        const uint64_t now = m_timer.get();
        TAMRIX_ASSERT(now >= m_ticks);
        if (now == m_ticks)
            return;
        const uint64_t passed = now - m_ticks;
        m_ticks = now;
        close(passed);
    }

    void increment(uint64_t n)
    {
        update();
        m_value += n;
        m_lastChange = m_ticks;
    }

    // Callers keep decrements balanced with increments.
    void decrement(uint64_t n)
    {
        update();
        m_value -= n;
    }

    uint64_t value() const { return m_value; }

    // The integer mean over the last n closed ticks; the highest level
    // there is when the level for n does not exist yet; 0 before the first
    // tick has closed.
    uint64_t average(uint64_t n) const
    {
        TAMRIX_ASSERT(n > 0);
        update();
        if (m_levels.empty())
            return 0;
        cascade::Window window = cascade::chooseWindow(m_base, n);
        if (window.level >= m_levels.size()) {
            window.level = m_levels.size() - 1;
            window.slots = m_base;
        }
        return m_levels[window.level].average(window.slots);
    }

    uint64_t lastChange() const { return m_lastChange; }
    uint64_t ticks() const { return m_ticks; }
    const Timer& timer() const { return m_timer; }

private:
    void close(uint64_t ticks) const
    {
        cascade::Samples samples;
        samples.runValue = m_value;
        samples.runCount = ticks;
        cascade::feed(m_levels, m_base, std::move(samples),
                      [](const CyclicAverage& ring) { return ring.average(ring.size()); });
    }

    uint64_t m_base;
    Timer m_timer;
    mutable uint64_t m_ticks;
    mutable std::vector<CyclicAverage> m_levels;
    uint64_t m_value;
    uint64_t m_lastChange;
};

} // namespace mgmt
} // namespace tamrix
