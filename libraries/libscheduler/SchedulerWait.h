// The net::Wait that parks only the calling fiber when a scheduler runs on
// the calling thread, and blocks the thread in poll otherwise (and for a
// time-out of 0, which is a readiness test that never parks). Inside a
// scheduler a time-out throws net::OperationTimedOut ("wait") and a signal
// FiberSignaled, and another thread can end the fiber's wait through its
// waker; outside, the poll-based wait's failures apply. Stateless;
// one process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/Wait.h"

namespace tamrix {
namespace scheduler {

class SchedulerWait : public net::Wait, public base::Singleton<SchedulerWait> {
public:
    ~SchedulerWait() override;

    using net::Wait::wait;
    void wait(net::Waitable& waitable, net::IoFlags flags, base::Timeout* timeout) override;
    // A FiberWaker for the calling fiber inside a running scheduler; none
    // for a thread, which blocks in poll.
    base::UniquePtr<net::Waker> waker() override;
};

} // namespace scheduler
} // namespace tamrix
