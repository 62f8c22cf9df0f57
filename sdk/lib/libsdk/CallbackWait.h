// The wait of sockets and listeners over a host's network callbacks: the
// host's callbacks each wait by themselves within the time-out they are
// given, so there is nothing to poll, and waiting for readiness is a failed
// check ("CallbackWait::wait() is not implemented"). A pooled session's
// liveness test therefore finds a callback socket never idle, and the pool
// does not reuse it. One instance serves the whole program.
#pragma once

#include "libnet/Wait.h"

namespace tamrix {
namespace sdk {

class CallbackWait : public net::Wait {
public:
    static CallbackWait& instance();

    using net::Wait::wait;
    void wait(net::Waitable& waitable, net::IoFlags flags, base::Timeout* timeout) override;
};

} // namespace sdk
} // namespace tamrix
