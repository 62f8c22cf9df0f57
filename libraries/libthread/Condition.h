// A condition variable bound to one thread::Mutex, which the caller holds
// around every wait and which outlives the condition. Waits may end without
// a signal, so callers re-test their predicate in a loop. A timed wait
// returns false when the time-out passed (the mutex is held again either
// way). A failing system call is an assertion failure naming the call.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"

namespace tamrix {
namespace thread {

class Mutex;

class Condition {
public:
    explicit Condition(Mutex& mutex);
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    void wait();
    // True when woken, false when the time-out passed; 0 only tests.
    bool wait(const base::Timeout& timeout);
    void signal();
    void broadcast();

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace thread
} // namespace tamrix
