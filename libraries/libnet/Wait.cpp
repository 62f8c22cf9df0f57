/*
 * Both convenience overloads funnel into the virtual pointer form, where null means no limit, so a
 * derived wait overrides one entry point.
 */
#include "libnet/Wait.h"

#include "libnet/Waitable.h"
#include "libnet/Waker.h"

namespace tamrix {
namespace net {

Wait::~Wait() = default;

void Wait::wait(Waitable& waitable, IoFlags flags)
{
    wait(waitable, flags, static_cast<base::Timeout*>(nullptr));
}

void Wait::wait(Waitable& waitable, IoFlags flags, base::Timeout& timeout)
{
    wait(waitable, flags, &timeout);
}

base::UniquePtr<Waker> Wait::waker()
{
    // Empty by default: this wait cannot be ended from another thread.
    return base::UniquePtr<Waker>();
}

int Wait::getHandle(Waitable& waitable)
{
    return waitable.handle();
}

} // namespace net
} // namespace tamrix
