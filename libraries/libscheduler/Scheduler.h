// Runs many fibers on one thread. A fiber that would block (I/O readiness,
// sleep, a fiber-aware condition) registers what it waits for and switches
// to the scheduler's own fiber; the loop waits on every registered waitable
// with one select, lets the fibers go on whose waitable became ready, whose
// timer expired or that were signalled, and steps each until it parks again
// or ends. run() returns when every fiber handed over has ended. The select
// waits through epoll: a pass costs in proportion to the waitables that are
// ready, not to the idle connections that stay registered.
//
// Everything here belongs to the scheduler's thread and is not locked; the
// one entry for other threads is wakeupAsync, which ends the loop's poll by
// a byte through a socket pair. The static operations act on the scheduler
// running on the calling thread. An I/O wait throws net::OperationTimedOut
// ("wait") on time-out and FiberSignaled when the fiber was signalled;
// failures of the select or the wake pair leave run(); misuse is an
// assertion failure.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/UniquePtr.h"
#include "libnet/IoFlag.h"
#include "libnet/Select.h"
#include "libscheduler/WakeupState.h"

#include <cstdint>
#include <set>

namespace tamrix {
namespace base {
class Timeout;
class Timestamp;
}

namespace net {
class Waitable;
}

namespace scheduler {

class Fiber;
class FiberWaker;
class SchedulerCondition;

class Scheduler : public base::Task {
public:
    Scheduler();
    // Fibers still parked here are aborted and released.
    ~Scheduler() override;

    // The loop; only one scheduler runs on a thread at a time.
    void run() override;

    // Hands a fiber over, to be started at when (a past time: in the next
    // iteration). Before run() or from a fiber of this scheduler; once per
    // fiber.
    void schedule(base::SharedPtr<Fiber> fiber, const base::Timestamp& when);
    // The same for a fiber the caller owns and keeps alive.
    void schedule(Fiber& fiber, const base::Timestamp& when);
    // Lets a fiber parked here go on with REASON_SIGNALED; from any thread.
    // A fiber that is no longer parked when the loop looks is not woken.
    void wakeupAsync(Fiber& fiber);

    static Scheduler& current();
    static bool isRunning();

    // The parking operations, for fibers of the running scheduler.
    // Until the time has passed (REASON_TIMEOUT) or a signal (REASON_SIGNALED).
    static WakeupReason sleep(const base::Timeout& timeout);
    // Until a signal.
    static WakeupReason pause();
    // Until the waitable is ready for one of the flags; a null time-out
    // waits without limit and the time-out is not reduced.
    static void wait(net::Waitable& waitable, net::IoFlags flags, base::Timeout* timeout);
    // Until one of the waitables of ready is ready; ready then holds exactly
    // the ready ones with their ready flags and their number is returned (0
    // after the time-out, which is no failure here). The time-out is reduced
    // by the time spent.
    static std::uint64_t wait(net::WaitableMap& ready, base::Timeout* timeout);
    // Lets a fiber parked in this thread's scheduler go on with
    // REASON_SIGNALED; otherwise does nothing. Same thread only.
    static void signal(Fiber& fiber);

private:
    friend class FiberWaker;
    friend class SchedulerCondition;

    struct FiberOrder {
        typedef void is_transparent;
        bool operator()(const base::SharedPtr<Fiber>& a, const base::SharedPtr<Fiber>& b) const
        {
            return a.get() < b.get();
        }
        bool operator()(const base::SharedPtr<Fiber>& a, const Fiber* b) const { return a.get() < b; }
        bool operator()(const Fiber* a, const base::SharedPtr<Fiber>& b) const { return a < b.get(); }
    };

    // Withdraws a wakeupAsync for the calling fiber that has not been
    // processed yet, once the fiber has learnt of it otherwise: the signal
    // must not end a later, unrelated wait of the fiber.
    void discardSignal(Fiber& fiber);
    base::SharedPtr<Fiber> unregister(Fiber* fiber);

    class Implementation;
    base::UniquePtr<Implementation> m_impl;
    std::set<base::SharedPtr<Fiber>, FiberOrder> m_registered;
};

} // namespace scheduler
} // namespace tamrix
