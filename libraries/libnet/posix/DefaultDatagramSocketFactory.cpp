/*
 * Creates UDP sockets by running socket, the non-blocking switch, optional reuse, bind and
 * optional connect in that order. Each call throws on failure, and the guard then closes the
 * descriptor. The finished descriptor passes to DefaultDatagramSocket::create together with the
 * factory's wait. clone wraps a duplicate descriptor of an existing socket in the same way.
 */
#include "libnet/posix/DefaultDatagramSocketFactory.h"

#include "libbase/Guard.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/DatagramSocket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultDatagramSocket.h"
#include "libnet/posix/DefaultWait.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <sys/socket.h>

namespace tamrix {
namespace net {

DefaultDatagramSocketFactory::DefaultDatagramSocketFactory() : DatagramSocketFactory(DefaultWait::instance())
{
}

DefaultDatagramSocketFactory::DefaultDatagramSocketFactory(Wait& wait) : DatagramSocketFactory(wait)
{
}

DefaultDatagramSocketFactory::~DefaultDatagramSocketFactory() = default;

base::SharedPtr<DatagramSocket> DefaultDatagramSocketFactory::open(const SocketAddress& local,
                                                                   const SocketAddress& peer,
                                                                   const DatagramSocketOptions& options)
{
    // One IPv6 address is enough to choose AF_INET6. For example, an IPv4 local address paired
    // with an IPv6 peer gives an IPv6 socket.
    const bool ipv6 = local.ip().version() == IPV6 || peer.ip().version() == IPV6;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        throw io::UnixIoException::fromErrno("socket", errno, __FILE__, __LINE__);
    // From here on, any throw closes the new descriptor.
    base::Guard<int> descriptor(fd, CloseDescriptor());
    // The socket's recv and send rely on EAGAIN instead of blocking the thread.
    setNonblocking(fd);
    // SO_REUSEADDR is set only when the caller asks, unlike listeners, which always set it.
    if (options.isSet(DATAGRAM_REUSE_ADDRESS)) {
        const int on = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            throw io::UnixIoException::fromErrno("setsockopt", errno, __FILE__, __LINE__);
    }
    const Sockaddr address(local);
    // The socket is bound even to a wildcard local address, so it has a local address before any
    // send.
    if (::bind(fd, address.data(), address.size()) < 0)
        throw io::UnixIoException::fromErrno("bind", errno, __FILE__, __LINE__);
    // Either wildcard leaves the socket unconnected, so it can talk to any peer through the
    // addressed send and recv.
    if (peer != SocketAddress::ANY && peer != SocketAddress::ANY_V6) {
        const Sockaddr remote(peer);
        if (::connect(fd, remote.data(), remote.size()) < 0)
            throw io::UnixIoException::fromErrno("connect", errno, __FILE__, __LINE__);
    }
    return DefaultDatagramSocket::create(wait(), descriptor);
}

base::SharedPtr<DatagramSocket> DefaultDatagramSocketFactory::clone(base::SharedPtr<const DatagramSocket> other)
{
    TAMRIX_ASSERT(!other.empty());
    // The duplicate refers to the same open socket, with the same binding and connection, so both
    // objects read from one queue of datagrams.
    base::Guard<int> descriptor(safeDup(getHandle(*other)), CloseDescriptor());
    setNonblocking(descriptor.get());
    return DefaultDatagramSocket::create(wait(), descriptor);
}

} // namespace net
} // namespace tamrix
