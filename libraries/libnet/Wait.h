// The strategy that blocks a caller until a waitable is ready: the
// poll-based one blocks the calling thread, the fiber scheduler's parks only
// the calling fiber. Given a waitable, the directions wanted and an optional
// time-out (null: no limit); returns when the waitable is ready for one of
// them or reports an error condition, and throws OperationTimedOut when the
// time-out passes first.
#pragma once

#include "libbase/Virtual.h"
#include "libnet/IoFlag.h"

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class Waitable;

class Wait : public base::Virtual {
public:
    ~Wait() override;

    virtual void wait(Waitable& waitable, IoFlags flags, base::Timeout* timeout) = 0;

    void wait(Waitable& waitable, IoFlags flags);
    void wait(Waitable& waitable, IoFlags flags, base::Timeout& timeout);

    static int getHandle(Waitable& waitable);
};

} // namespace net
} // namespace tamrix
