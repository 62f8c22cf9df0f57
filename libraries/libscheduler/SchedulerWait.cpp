/*
 * Sends each wait either to the running scheduler, which parks only the calling fiber, or to the
 * poll-based wait, which blocks the thread. Only fibers get wakers.
 */
#include "libscheduler/SchedulerWait.h"

#include "libbase/Timeout.h"
#include "libnet/posix/DefaultWait.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/FiberWaker.h"
#include "libscheduler/Scheduler.h"

namespace tamrix {
namespace scheduler {

SchedulerWait::~SchedulerWait() = default;

void SchedulerWait::wait(net::Waitable& waitable, net::IoFlags flags, base::Timeout* timeout)
{
    // A null time-out means no limit and so parks; a zero one is a readiness test.
    if (Scheduler::isRunning() && (!timeout || timeout->seconds() != 0.0))
        Scheduler::wait(waitable, flags, timeout);
    else
        net::DefaultWait::instance().wait(waitable, flags, timeout);
}

base::UniquePtr<net::Waker> SchedulerWait::waker()
{
    if (!Scheduler::isRunning())
        return base::UniquePtr<net::Waker>();
    return base::UniquePtr<net::Waker>(new FiberWaker(Scheduler::current(), Fiber::current()));
}

} // namespace scheduler
} // namespace tamrix
