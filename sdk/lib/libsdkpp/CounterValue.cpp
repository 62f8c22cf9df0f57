/*
 * Converts between the C interface's counter numbers and the CounterValue steps, and names each
 * step from one text table indexed by the step.
 */
#include "libsdkpp/CounterValue.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sdkpp {

namespace {

const char* const COUNTER_TEXTS[] = {"unavailable", "undefined", "single",  "tiny",    "small",
                                     "growing",     "big",       "huge",    "extreme", "beyond-scale"};
// Derived from the table, so it is 10, and 9 is the last valid step.
constexpr int COUNTER_STEPS = static_cast<int>(sizeof COUNTER_TEXTS / sizeof COUNTER_TEXTS[0]);

} // namespace

CounterValue toCounterValue(SvCounterValue value)
{
    // The check runs before the cast, so -1 or 10 fails the assertion instead of becoming a step
    // with no text.
    if (value < 0 || value >= COUNTER_STEPS)
        TAMRIX_FAIL("Invalid counter value");
    return static_cast<CounterValue>(value);
}

std::string toString(CounterValue value)
{
    const int step = static_cast<int>(value);
    if (step < 0 || step >= COUNTER_STEPS)
        TAMRIX_FAIL("Invalid counter value");
    return COUNTER_TEXTS[step];
}

} // namespace sdkpp
} // namespace tamrix
