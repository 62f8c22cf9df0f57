/*
 * Looks up the socket's descriptor and sets TCP_NODELAY on it; a lookup that throws or gives a
 * negative handle leaves the socket untouched, and the result of setsockopt is ignored.
 */
#include "libsmtp/posix/NoDelay.h"

#include "libnet/Socket.h"
#include "libnet/Waitable.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace tamrix {
namespace smtp {

void setNoDelay(net::Socket& socket)
{
    int handle = -1;
    try {
        handle = net::Waitable::getHandle(socket);
    } catch (...) {
        return;
    }
    if (handle < 0)
        return;
    const int on = 1;
    // Not TCP: nothing to turn off.
    (void)::setsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

} // namespace smtp
} // namespace tamrix
