// The two sides of a thread::JobQueue, as flag numbers of the set that
// JobQueue::cancel takes: cancelling a side ends its waiters and refuses its
// later calls.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace thread {

enum JobQueueSide {
    CONSUMER_SIDE = 0, // the workers
    PRODUCER_SIDE = 1  // the posters
};

typedef base::BitFlags<JobQueueSide, 32> JobQueueSides;

inline JobQueueSides operator|(JobQueueSide a, JobQueueSide b)
{
    JobQueueSides sides(a);
    sides.set(b);
    return sides;
}

} // namespace thread
} // namespace tamrix
