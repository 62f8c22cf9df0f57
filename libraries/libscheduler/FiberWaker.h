// The net::Waker of a fiber parked in a scheduler: wake() signals the fiber
// through wakeupAsync (from any thread), so its I/O wait ends with
// FiberSignaled; forget() withdraws a signal the loop has not yet delivered.
// Made for the calling fiber of the running scheduler, which must stay
// alive while the waker may be used.
#pragma once

#include "libnet/Waker.h"

namespace tamrix {
namespace scheduler {

class Fiber;
class Scheduler;

class FiberWaker : public net::Waker {
public:
    FiberWaker(Scheduler& scheduler, Fiber& fiber);
    ~FiberWaker() override;

    void wake() override;
    void forget() override;
    bool isWakeUp(const std::exception& failure) const override;

private:
    Scheduler& m_scheduler;
    Fiber& m_fiber;
};

} // namespace scheduler
} // namespace tamrix
