#include "libsdk/NetCallbackCall.h"

#include "libbase/Timeout.h"
#include "libio/IoException.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/SocketAddress.h"

#include <cmath>
#include <limits>

namespace tamrix {
namespace sdk {

std::string NetCallbackCall::text()
{
    message[NET_CALLBACK_MESSAGE_SIZE - 1] = '\0';
    return message;
}

void NetCallbackCall::check(bool failed)
{
    if (error == SV_NET_TIMED_OUT)
        throw net::OperationTimedOut(text(), __FILE__, __LINE__);
    // A code the callback contract does not define is a failure too: the
    // callers have already closed a handle that came with any code but OK.
    if (failed || error != SV_NET_OK)
        throw io::IoException(text(), __FILE__, __LINE__);
}

std::size_t NetCallbackCall::count(std::int64_t result, std::uint64_t length)
{
    check(result < 0);
    if (static_cast<std::uint64_t>(result) > length)
        throw io::IoException("The network callback reported more bytes than it was given room for", __FILE__,
                              __LINE__);
    return static_cast<std::size_t>(result);
}

std::uint64_t callbackMilliseconds(const base::Timeout* timeout)
{
    if (timeout == nullptr)
        return std::numeric_limits<std::uint64_t>::max();
    const double milliseconds = std::trunc(timeout->seconds() * 1000.0);
    // 2^64 and beyond (and an infinite time-out) have no number of their
    // own; they are as good as none.
    if (!(milliseconds < 18446744073709551616.0))
        return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(milliseconds);
}

std::uint32_t callbackIp(const net::SocketAddress& address)
{
    return address.ip().toInt();
}

} // namespace sdk
} // namespace tamrix
