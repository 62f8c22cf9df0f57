/*
 * Keeps a state flag, the start of the running cycle, the accumulated time and the completed-cycle
 * count; start and stop must alternate, and stop folds each cycle into the total.
 */
#include "libbase/StopWatch.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

StopWatch::StopWatch()
    : m_state(STATE_STOPPED), m_time(0.0), m_cycles(0), m_start(0.0)
{
}

void StopWatch::start()
{
    TAMRIX_ASSERT(m_state == STATE_STOPPED);
    m_state = STATE_RUNNING;
    m_start = Timestamp::now();
}

void StopWatch::stop()
{
    TAMRIX_ASSERT(m_state == STATE_RUNNING);
    m_state = STATE_STOPPED;
    // A cycle counts only once stopped, so average() divides by finished cycles.
    ++m_cycles;
    m_time += Timeout(Timestamp::now() - m_start);
}

Timeout StopWatch::elapsed() const
{
    TAMRIX_ASSERT(m_state == STATE_RUNNING);
    return Timeout(Timestamp::now() - m_start);
}

void StopWatch::reset()
{
    m_state = STATE_STOPPED;
    m_time = Timeout(0.0);
    m_cycles = 0;
}

Timeout StopWatch::average() const
{
    // 0/0 before the first cycle gives NaN, which Timeout stores as 0.
    return m_time / m_cycles;
}

} // namespace base
} // namespace tamrix
