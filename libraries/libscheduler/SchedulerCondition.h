// A condition variable on which fibers of running schedulers and plain
// threads can wait alike: a fiber parks (its thread's other fibers go on),
// a thread outside any scheduler blocks. Bound to a thread::Mutex that the
// caller holds around every operation (and holds again when a wait
// returns). signal wakes the longest-waiting waiter, from any thread; a
// fiber is woken through its scheduler's wakeupAsync. A signal with no
// waiter is not remembered. Waits may end without a signal: callers re-test
// their predicate. Lock order: this condition's mutex, then the scheduler's.
#pragma once

#include "libbase/UniquePtr.h"

namespace tamrix {
namespace base {
class Timeout;
}

namespace thread {
class Mutex;
}

namespace scheduler {

class SchedulerCondition {
public:
    explicit SchedulerCondition(thread::Mutex& mutex);
    ~SchedulerCondition();
    SchedulerCondition(const SchedulerCondition&) = delete;
    SchedulerCondition& operator=(const SchedulerCondition&) = delete;

    void wait();
    // True when signalled, false when the time passed first. A signal that
    // takes this waiter just as its time runs out counts as a signal.
    bool wait(const base::Timeout& timeout);
    void signal();
    void broadcast();

private:
    struct Waiter;
    class Implementation;

    bool wait(const base::Timeout* timeout);

    thread::Mutex& m_mutex;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace scheduler
} // namespace tamrix
