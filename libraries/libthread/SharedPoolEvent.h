// What a shared pool waits on when no item is free, and the lock of that
// pool: the event holds the mutex that guards every pool built over it.
// wait() is called with the mutex held, gives it up while waiting and holds
// it again on return (also when it throws); signal() is called with the
// mutex held and wakes one waiter, if any. Implementations choose how a
// waiter sleeps: a condition variable blocks the thread, a socket pair lets
// a fiber park.
#pragma once

#include "libbase/Virtual.h"
#include "libthread/Mutex.h"

namespace tamrix {
namespace thread {

class SharedPoolEvent : public base::Virtual {
public:
    SharedPoolEvent();
    ~SharedPoolEvent() override;

    virtual void wait() = 0;
    virtual void signal() = 0;

    Mutex& mutex() { return m_mutex; }

private:
    Mutex m_mutex;
};

} // namespace thread
} // namespace tamrix
