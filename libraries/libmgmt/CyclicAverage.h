// A ring of gauge levels: a CyclicSum whose slots are read as samples and
// averaged. Given the ring size and the samples in turn; produces the integer
// mean (truncated) of the newest samples, counting only slots that were
// written. A copyable value; no locking.
#pragma once

#include "libmgmt/CyclicSum.h"

#include <cstdint>

namespace tamrix {
namespace mgmt {

class CyclicAverage : public CyclicSum {
public:
    explicit CyclicAverage(uint64_t n) : CyclicSum(n) {}

    // The mean of the n newest samples, of fewer while the ring has not yet
    // been filled once; 0 when nothing was written.
    uint64_t average(uint64_t n) const;
};

} // namespace mgmt
} // namespace tamrix
