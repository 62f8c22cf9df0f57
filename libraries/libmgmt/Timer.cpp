/*
 * Counts ticks by dividing the wall-clock time since construction by the tick length, and keeps
 * the largest count seen so the result never falls.
 */
#include "libmgmt/Timer.h"

#include "libdebug/Assert.h"

#include <cmath>

namespace tamrix {
namespace mgmt {

Timer::Timer() : Timer(base::Timeout(1.0)) {}

Timer::Timer(const base::Timeout& update, Clock clock)
    : m_update(update), m_clock(clock), m_start(), m_last(0)
{
    if (m_update.seconds() == 0.0)
        TAMRIX_FAIL("tick length must not be zero");
    TAMRIX_ASSERT(m_clock != nullptr);
    m_start = m_clock();
}

uint64_t Timer::get() const
{
    // With 1 s ticks, 2.7 s elapsed gives 2; a clock set back gives a negative span and so 0, and
    // m_last keeps the earlier count.
    const uint64_t ticks = count(base::Timeout(m_clock() - m_start));
    if (ticks > m_last)
        m_last = ticks;
    return m_last;
}

uint64_t Timer::count(const base::Timeout& span) const
{
    const double quotient = std::trunc(span.seconds() / m_update.seconds());
    // 2^64 and above (or an infinite quotient) cannot be represented.
    const double limit = 18446744073709551616.0;
    // Also catches NaN, which fails every comparison.
    if (!(quotient > 0.0))
        return 0;
    return quotient >= limit ? UINT64_MAX : static_cast<uint64_t>(quotient);
}

uint64_t Timer::window(const base::Timeout& interval) const
{
    const uint64_t n = count(interval);
    if (n == 0)
        TAMRIX_FAIL("window shorter than one tick");
    return n;
}

} // namespace mgmt
} // namespace tamrix
