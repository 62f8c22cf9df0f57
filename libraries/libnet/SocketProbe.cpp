/*
 * Non-blocking checks on a socket that turn every failure into a plain answer instead of an
 * exception.
 */
#include "libnet/SocketProbe.h"

#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libnet/IoFlag.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"

namespace tamrix {
namespace net {

bool isIdle(Socket& socket, std::size_t unread)
{
    if (unread != 0)
        return false;
    try {
        // A zero time-out makes the wait a poll: it times out at once when nothing is readable,
        // and that is the idle case.
        base::Timeout none(0.0);
        socket.wait(IoFlags(IO_READ), &none);
    } catch (const OperationTimedOut&) {
        return true;
    } catch (...) {
        return false;
    }
    // Readable: unasked data or the end of the stream.
    return false;
}

SocketAddress peerAddressOrAny(const Socket& socket)
{
    try {
        return socket.peerAddress();
    } catch (const debug::Exception&) {
        return SocketAddress();
    }
}

} // namespace net
} // namespace tamrix
