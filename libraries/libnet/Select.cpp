/*
 * Reduces the convenience waits to the pointer-taking wait and reads a waitable's descriptor for
 * implementations.
 */
#include "libnet/Select.h"

namespace tamrix {
namespace net {

Select::~Select() = default;

std::size_t Select::wait(WaitableMap& ready)
{
    // A null time-out means no limit.
    return wait(ready, static_cast<base::Timeout*>(nullptr));
}

std::size_t Select::wait(WaitableMap& ready, base::Timeout& timeout)
{
    // Passes the caller's time-out by address, so the implementation may reduce it to the time
    // left.
    return wait(ready, &timeout);
}

int Select::getHandle(Waitable& waitable)
{
    return waitable.handle();
}

} // namespace net
} // namespace tamrix
