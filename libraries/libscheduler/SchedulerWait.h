// The net::Wait that parks only the calling fiber when a scheduler runs on
// the calling thread, and blocks the thread in poll otherwise (and for a
// time-out of 0, which is a readiness test that never parks). Inside a
// scheduler a time-out throws net::OperationTimedOut ("wait") and a signal
// FiberSignaled; outside, the poll-based wait's failures apply. Stateless;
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
};

} // namespace scheduler
} // namespace tamrix
