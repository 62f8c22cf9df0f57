// The engine's count scale: ten steps, the first two for "no figure" and
// "not defined", then one for up to 15 and one more for each power of 4.
// A value outside the ten is an assertion failure ("Invalid counter
// value").
#pragma once

#include "libsdk/sorvane_sdk.h"

#include <string>

namespace tamrix {
namespace sdkpp {

enum CounterValue {
    COUNTER_UNAVAILABLE = 0,
    COUNTER_UNDEFINED = 1,
    COUNTER_SINGLE = 2,
    COUNTER_TINY = 3,
    COUNTER_SMALL = 4,
    COUNTER_GROWING = 5,
    COUNTER_BIG = 6,
    COUNTER_HUGE = 7,
    COUNTER_EXTREME = 8,
    COUNTER_BEYOND_SCALE = 9
};

CounterValue toCounterValue(SvCounterValue value);
std::string toString(CounterValue value);

} // namespace sdkpp
} // namespace tamrix
