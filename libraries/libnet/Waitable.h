// Something with a pollable descriptor that a caller can wait on: sockets,
// listeners, pipes. A waitable is bound, when it is made, to the Wait that
// decides what blocking means for it (block the thread, or park only the
// calling fiber); it holds that wait by reference, so the wait must outlive
// it. Waiting fails with OperationTimedOut when the time-out passes first.
#pragma once

#include "libbase/Virtual.h"
#include "libnet/IoFlag.h"

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class Wait;

class Waitable : public base::Virtual {
public:
    explicit Waitable(Wait& wait);
    ~Waitable() override;

    // Returns when the waitable is ready for one of the flags (or reports an
    // error condition); a null time-out waits without limit. The time-out
    // may be reduced to the time that was left.
    virtual void wait(IoFlags flags, base::Timeout* timeout);
    // The operating-system descriptor a poll-based wait watches.
    virtual int handle() const = 0;

    void wait(IoFlags flags);
    void wait(IoFlags flags, base::Timeout& timeout);

    static int getHandle(const Waitable& waitable);
    static Wait& getWait(const Waitable& waitable);

private:
    Wait& m_wait;
};

} // namespace net
} // namespace tamrix
