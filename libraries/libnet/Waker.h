// Ends the blocking wait of one particular waiter from any thread, so that
// a waiter another thread may need to stop can block without limit instead
// of waking now and then to look. A Wait makes one for its calling waiter
// (Wait::waker); the waiter keeps it while it waits and hands it to whoever
// may stop it. wake() makes the waiter's current or next blocking wait end
// with the exception its Wait raises for that (isWakeUp tells it apart);
// a wake-up that arrives after the waiter's wait has ended otherwise must
// be withdrawn with forget(), or it would end a later, unrelated wait.
#pragma once

#include "libbase/Virtual.h"

#include <exception>

namespace tamrix {
namespace net {

class Waker : public base::Virtual {
public:
    ~Waker() override;

    // Any thread; never blocks for long.
    virtual void wake() = 0;
    // The waiter's thread, after its wait ended without the wake-up.
    virtual void forget() = 0;
    // Whether the waiter's wait ended with this failure because of wake().
    virtual bool isWakeUp(const std::exception& failure) const = 0;
};

} // namespace net
} // namespace tamrix
