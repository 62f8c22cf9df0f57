/*
 * Defines the constant ranges and turns a range into the set of its level bits.
 */
#include "liblog/Range.h"

namespace tamrix {
namespace log {

const Range Range::ALL(levels::DEBUG, levels::EMERGENCY);
const Range Range::EMPTY(levels::EMERGENCY, levels::DEBUG);

Range::operator base::BitFlags<levels::Level, 32>() const
{
    base::BitFlags<levels::Level, 32> bits;
    // For EMPTY the loop would run from 7 down to 0, so its body never runs.
    for (int level = from; level <= to; ++level)
        bits.set(static_cast<levels::Level>(level));
    return bits;
}

} // namespace log
} // namespace tamrix
