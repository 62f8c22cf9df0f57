/*
 * Implements the thread-blocking wait with poll on a single descriptor. The time-out is converted
 * to milliseconds once. An interrupted poll is repeated, and the time-out is lowered by the time
 * actually spent only when the descriptor became ready.
 */
#include "libnet/posix/DefaultWait.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <poll.h>

namespace tamrix {
namespace net {

DefaultWait::DefaultWait() = default;

DefaultWait::~DefaultWait() = default;

void DefaultWait::wait(Waitable& waitable, IoFlags flags, base::Timeout* timeout)
{
    pollfd descriptor;
    descriptor.fd = getHandle(waitable);
    descriptor.events = toPollMode(flags);
    descriptor.revents = 0;
    base::Timestamp start;
    // -1 makes poll wait without limit when no time-out is given.
    int milliseconds = -1;
    if (timeout) {
        start = base::Timestamp::now();
        // For example, 0.0019 s gives 1 ms. 0 makes poll return at once, so a zero time-out only
        // tests readiness.
        milliseconds = toMilliseconds(*timeout);
    }
    for (;;) {
        const int result = ::poll(&descriptor, 1, milliseconds);
        if (result > 0)
            break;
        if (result == 0)
            throw OperationTimedOut("poll", __FILE__, __LINE__);
        if (errno != EINTR)
            throw io::UnixIoException::fromErrno("poll", errno, __FILE__, __LINE__);
    }
    // Reached only on success, since both failures throw first.
    if (timeout)
        *timeout -= base::Timeout(base::Timestamp::now() - start);
}

} // namespace net
} // namespace tamrix
