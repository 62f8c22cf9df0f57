// The spare fiber stacks of one thread. A fiber takes its stack from here
// and gives it back when it is deleted; a stack given back is scrubbed (zero
// throughout again, its pages kept) and kept for the next fiber that asks
// for the same size, unless the thread already keeps MAX_SPARE_STACKS, in
// which case it is unmapped. Mapping and unmapping a stack per connection
// costs page faults on every fresh stack and, in a process with several
// threads, a TLB shoot-down on every processor at each unmap; reuse costs a
// scan and a clear of what the last fiber used. The pool goes when its
// thread ends; a stack given back after that is unmapped at once. acquire
// throws std::bad_alloc when a new stack cannot be mapped; release never
// fails.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstddef>
#include <vector>

namespace tamrix {
namespace scheduler {

class FiberStack;

class FiberStackPool {
public:
    // Enough to cover the churn of a busy server's connections, which end
    // and are replaced continuously; more would hold memory (each spare
    // keeps the pages its fibers touched) that only a burst can use.
    static constexpr std::size_t MAX_SPARE_STACKS = 64;

    // A zero-filled stack of the given size, from the calling thread's
    // spares when one fits.
    static base::UniquePtr<FiberStack> acquire(std::size_t size);
    // Takes back a stack no fiber runs on any more.
    static void release(base::UniquePtr<FiberStack> stack);
    // The spare stacks the calling thread keeps.
    static std::size_t spareCount();

    FiberStackPool();
    ~FiberStackPool();
    FiberStackPool(const FiberStackPool&) = delete;
    FiberStackPool& operator=(const FiberStackPool&) = delete;

private:
    std::vector<base::UniquePtr<FiberStack>> m_spares;
};

} // namespace scheduler
} // namespace tamrix
