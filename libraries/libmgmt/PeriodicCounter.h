// The tick-based cascade behind a Counter: a total since construction, the
// amount of the open tick, and rings of closed ticks (level 0 one slot per
// tick, level i one slot per base^i ticks) from which the growth over a
// recent window is read. Given the base (ring size and ratio between
// levels, at least 2) and a tick clock (Timer or any type with a const
// get() returning a never-decreasing tick count); produces totals, growths
// and tick numbers. Reads are const but first close every tick that has
// passed. A base below 2, a window of 0 ticks and a clock that goes back are
// assertion failures. A copyable value; no locking.
#pragma once

#include "libdebug/Assert.h"
#include "libmgmt/Cascade.h"
#include "libmgmt/CyclicSum.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace tamrix {
namespace mgmt {

template <class Timer>
class PeriodicCounter {
public:
    PeriodicCounter(uint64_t base, Timer timer)
        : m_base(base), m_timer(timer), m_current(0), m_ticks(0), m_total(0), m_created(0),
          m_lastChange(0)
    {
        if (m_base < 2)
            TAMRIX_FAIL("history must span at least two ticks");
        m_ticks = m_created = m_lastChange = m_timer.get();
    }

    // Closes the open tick.
    void advance() const
    {
        cascade::Samples samples;
        samples.values.push_back(m_current);
        m_current = 0;
        close(std::move(samples));
    }

    // Closes every tick that has passed.
    void update() const
    {
        const uint64_t now = m_timer.get();
        TAMRIX_ASSERT(now >= m_ticks);
        if (now == m_ticks)
            return;
        cascade::Samples samples;
        samples.values.push_back(m_current);
        samples.runCount = now - m_ticks - 1;
        m_current = 0;
        m_ticks = now;
        close(std::move(samples));
    }

    void increment(uint64_t n)
    {
        update();
        m_current += n;
        m_total += n;
        m_lastChange = m_ticks;
    }

    // The total (open tick included) and the ticks it covers (at least 1).
    std::pair<uint64_t, uint64_t> value() const
    {
        update();
        TAMRIX_ASSERT(m_ticks >= m_created);
        const uint64_t span = m_ticks - m_created;
        return std::make_pair(m_total, span == 0 ? uint64_t(1) : span);
    }

    // The growth over the last n closed ticks, as far as the level that
    // answers n has received them, and the ticks actually covered.
    std::pair<uint64_t, uint64_t> delta(uint64_t n) const
    {
        TAMRIX_ASSERT(n > 0);
        update();
        const cascade::Window window = cascade::chooseWindow(m_base, n);
        const uint64_t growth =
            window.level < m_levels.size() ? m_levels[window.level].result(window.slots) : 0;
        return std::make_pair(growth, window.ticks());
    }

    uint64_t created() const { return m_created; }
    uint64_t lastChange() const { return m_lastChange; }
    uint64_t ticks() const { return m_ticks; }
    const Timer& timer() const { return m_timer; }

private:
    void close(cascade::Samples samples) const
    {
        cascade::feed(m_levels, m_base, std::move(samples),
                      [](const CyclicSum& ring) { return ring.result(ring.size()); });
    }

    uint64_t m_base;
    Timer m_timer;
    mutable uint64_t m_current;
    mutable uint64_t m_ticks;
    mutable std::vector<CyclicSum> m_levels;
    uint64_t m_total;
    uint64_t m_created;
    uint64_t m_lastChange;
};

} // namespace mgmt
} // namespace tamrix
