/*
 * Turns the 256 counters into a Fingerprint: mean and median each yield a threshold, and
 * fingerprint sets the bit of every nonzero counter that reaches the one it is given.
 */
#include "libsdkbase/Histogram.h"

#include <algorithm>

namespace tamrix {
namespace sdkbase {

Histogram::Histogram() : m_total(0)
{
    m_counters.fill(0);
}

std::uint32_t Histogram::mean() const
{
    // Shifting by 8 divides by the 256 buckets, so a total of 1000 gives 3.
    return m_total >> 8;
}

std::uint32_t Histogram::median() const
{
    std::array<std::uint32_t, BUCKETS> sorted = m_counters;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = BUCKETS / 2;
    const std::uint32_t value = sorted[middle];
    const std::size_t low = static_cast<std::size_t>(
        std::lower_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
    const std::size_t high = static_cast<std::size_t>(
        std::upper_bound(sorted.begin(), sorted.end(), value) - sorted.begin());
    // high - middle counts the equal counters at or above the middle, and middle - low those below
    // it. Example: 200 zeros and 56 larger counters give value 0, low 0 and high 200; 72 <= 128,
    // so 1 is returned.
    return high - middle <= middle - low ? value + 1 : value;
}

Fingerprint Histogram::fingerprint(std::uint32_t threshold) const
{
    Fingerprint code;
    for (unsigned int i = 0; i < BUCKETS; ++i)
        if (m_counters[i] != 0 && m_counters[i] >= threshold)
            code.set(static_cast<std::uint8_t>(i));
    return code;
}

} // namespace sdkbase
} // namespace tamrix
