// A time-weighted average of a count, such as the number of outstanding
// requests of a pool. Given a base period (the time constant) and a starting
// average; update() is called before every change of the value and folds
// the time since the last update into the average, so that the average
// follows the value within about one base period. A base period that is not
// positive is an assertion failure at the first update. Not locked: the
// owner serialises all calls.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace base {

template <class V, class A>
class FloatingAverage {
public:
    FloatingAverage(const Timeout& base, A initial)
        : m_base(base), m_last(Timestamp::now()), m_value(), m_average(initial)
    {
    }

    void update() { update(Timestamp::now()); }

    // Weighs the value held since the last update; a clock that went back
    // counts as no time.
    void update(const Timestamp& now)
    {
        TAMRIX_ASSERT(m_base.seconds() > 0.0);
        double k = (now - m_last) / m_base.seconds();
        if (k < 0.0)
            k = 0.0;
        else if (k > 1.0)
            k = 1.0;
        m_last = now;
        m_average = static_cast<A>(m_value * k + m_average * (1.0 - k));
    }

    void increment() { ++m_value; }
    void decrement() { --m_value; }

    V value() const { return m_value; }
    A average() const { return m_average; }
    const Timeout& base() const { return m_base; }

private:
    Timeout m_base;
    Timestamp m_last;
    V m_value;
    A m_average;
};

} // namespace base
} // namespace tamrix
