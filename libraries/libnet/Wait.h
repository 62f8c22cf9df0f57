// The strategy that blocks a caller until a waitable is ready: the
// poll-based one blocks the calling thread, the fiber scheduler's parks only
// the calling fiber. Given a waitable, the directions wanted and an optional
// time-out (null: no limit); returns when the waitable is ready for one of
// them or reports an error condition, and throws OperationTimedOut when the
// time-out passes first.
#pragma once

#include "libbase/UniquePtr.h"
#include "libbase/Virtual.h"
#include "libnet/IoFlag.h"

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class Waitable;
class Waker;

class Wait : public base::Virtual {
public:
    ~Wait() override;

    virtual void wait(Waitable& waitable, IoFlags flags, base::Timeout* timeout) = 0;

    void wait(Waitable& waitable, IoFlags flags);
    void wait(Waitable& waitable, IoFlags flags, base::Timeout& timeout);

    // What another thread uses to end the calling waiter's next wait at
    // once; null when this wait cannot be ended from outside (a thread
    // blocked in poll), so that a waiter that may have to stop must wake
    // now and then to look.
    virtual base::UniquePtr<Waker> waker();

    static int getHandle(Waitable& waitable);
};

} // namespace net
} // namespace tamrix
