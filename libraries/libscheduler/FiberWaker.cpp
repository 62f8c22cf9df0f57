/*
 * Passes each waker operation on to the scheduler that holds the fiber, and recognises a wake-up
 * by its exception type.
 */
#include "libscheduler/FiberWaker.h"

#include "libscheduler/FiberSignaled.h"
#include "libscheduler/Scheduler.h"

namespace tamrix {
namespace scheduler {

FiberWaker::FiberWaker(Scheduler& scheduler, Fiber& fiber) : m_scheduler(scheduler), m_fiber(fiber)
{
}

FiberWaker::~FiberWaker() = default;

void FiberWaker::wake()
{
    m_scheduler.wakeupAsync(m_fiber);
}

void FiberWaker::forget()
{
    m_scheduler.discardSignal(m_fiber);
}

bool FiberWaker::isWakeUp(const std::exception& failure) const
{
    // Any other failure is not a wake-up, for example the OperationTimedOut thrown on a time-out.
    return dynamic_cast<const FiberSignaled*>(&failure) != nullptr;
}

} // namespace scheduler
} // namespace tamrix
