/*
 * Wraps a tick-based PeriodicCounter and turns its tick numbers back into time: spans are tick
 * counts times the tick length, and timestamps are the timer's start plus that many ticks.
 */
#include "libmgmt/Counter.h"

namespace tamrix {
namespace mgmt {

// Members start in declaration order, so m_timer exists before m_counter copies it and sizes its
// rings as history divided by tick.
Counter::Counter(const base::Timeout& tick, const base::Timeout& history, Timer::Clock clock)
    : m_resolution(tick), m_timer(tick, clock), m_counter(m_timer.count(history), m_timer)
{
}

void Counter::increment(uint64_t n)
{
    m_counter.increment(n);
}

std::pair<uint64_t, base::Timeout> Counter::value() const
{
    const std::pair<uint64_t, uint64_t> total = m_counter.value();
    return std::make_pair(total.first, m_resolution * static_cast<double>(total.second));
}

std::pair<uint64_t, base::Timeout> Counter::delta(const base::Timeout& interval) const
{
    const std::pair<uint64_t, uint64_t> growth = m_counter.delta(m_timer.window(interval));
    return std::make_pair(growth.first, m_resolution * static_cast<double>(growth.second));
}

base::Timestamp Counter::created() const
{
    return m_timer.start() + m_resolution * static_cast<double>(m_counter.created());
}

base::Timestamp Counter::lastChange() const
{
    return m_timer.start() + m_resolution * static_cast<double>(m_counter.lastChange());
}

} // namespace mgmt
} // namespace tamrix
