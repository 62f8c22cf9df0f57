/*
 * Forwards to a tick-based PeriodicGauge, turning time intervals into tick counts and the tick of
 * the last change back into a timestamp.
 */
#include "libmgmt/Gauge.h"

namespace tamrix {
namespace mgmt {

Gauge::Gauge(const base::Timeout& tick, const base::Timeout& history, Timer::Clock clock)
    : m_resolution(tick), m_timer(tick, clock), m_gauge(m_timer.count(history), m_timer)
{
}

void Gauge::increment(uint64_t n)
{
    m_gauge.increment(n);
}

void Gauge::decrement(uint64_t n)
{
    m_gauge.decrement(n);
}

uint64_t Gauge::value() const
{
    return m_gauge.value();
}

uint64_t Gauge::average(const base::Timeout& interval) const
{
    // window() fails an assertion when the interval is shorter than one tick.
    return m_gauge.average(m_timer.window(interval));
}

base::Timestamp Gauge::lastChange() const
{
    return m_timer.start() + m_resolution * static_cast<double>(m_gauge.lastChange());
}

} // namespace mgmt
} // namespace tamrix
