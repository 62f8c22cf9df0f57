/*
 * Averages the newest written slots of a CyclicSum ring.
 */
#include "libmgmt/CyclicAverage.h"

namespace tamrix {
namespace mgmt {

uint64_t CyclicAverage::average(uint64_t n) const
{
    // Before the first wrap, only the slots below slot() are written.
    const uint64_t filled = period() > 0 ? size() : slot();
    uint64_t k = n < size() ? n : size();
    if (filled < k)
        k = filled;
    if (k == 0)
        return 0;
    return result(k) / k;
}

} // namespace mgmt
} // namespace tamrix
