/*
 * Creates sockets bound to the factory's wait. open makes a socket, guards its descriptor, makes
 * it non-blocking, optionally binds it, and starts a non-blocking connect. It then hands the
 * descriptor to DefaultSocket::create, waits for writability and peeks to learn the outcome. clone
 * duplicates an existing descriptor, and socketpair makes two local ends; both go through the same
 * create path.
 */
#include "libnet/posix/DefaultSocketFactory.h"

#include "libbase/Guard.h"
#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocket.h"
#include "libnet/posix/DefaultWait.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <sys/socket.h>

namespace tamrix {
namespace net {

// Uses the process-wide thread-blocking wait.
DefaultSocketFactory::DefaultSocketFactory() : SocketFactory(DefaultWait::instance())
{
}

DefaultSocketFactory::DefaultSocketFactory(Wait& wait) : SocketFactory(wait)
{
}

DefaultSocketFactory::~DefaultSocketFactory() = default;

base::SharedPtr<Socket> DefaultSocketFactory::open(const SocketAddress& remote, const SocketAddress& local,
                                                   const base::Timeout& connectTimeout)
{
    const bool ipv6 = local.ip().version() == IPV6 || remote.ip().version() == IPV6;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw io::UnixIoException::fromErrno("socket", errno, __FILE__, __LINE__);
    // Closes fd if any step below throws before create takes it over.
    base::Guard<int> descriptor(fd, CloseDescriptor());
    // Must come before connect, so that connect returns EINPROGRESS instead of blocking the
    // thread.
    setNonblocking(fd);
    if (local != SocketAddress::ANY && local != SocketAddress::ANY_V6) {
        // SO_REUSEADDR lets a fixed local address still in TIME_WAIT be bound again.
        const int on = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) < 0)
            throw io::UnixIoException::fromErrno("setsockopt", errno, __FILE__, __LINE__);
        const Sockaddr address(local);
        if (::bind(fd, address.data(), address.size()) < 0)
            throw io::UnixIoException::fromErrno("bind", errno, __FILE__, __LINE__);
    }
    const Sockaddr peer(remote);
    // EINPROGRESS is the normal result of a non-blocking connect. Any other error, such as an
    // immediate refusal, throws while the guard still owns the descriptor.
    if (::connect(fd, peer.data(), peer.size()) < 0 && errno != EINPROGRESS)
        throw io::UnixIoException::fromErrno("connect", errno, __FILE__, __LINE__);
    // From here on the socket's pointer closes the descriptor on failure.
    base::SharedPtr<Socket> result = DefaultSocket::create(wait(), descriptor);
    // A copy, because the wait lowers the time-out it is given and connectTimeout is const.
    base::Timeout left(connectTimeout);
    // Writability marks the end of the connect attempt, whether it succeeded or failed.
    result->wait(IoFlags(IO_WRITE), &left);
    // The outcome of the connection: a refusal is the pending error, while
    // a connection that stands has nothing to read yet (or the peer's data).
    char byte;
    // MSG_PEEK leaves any data from the peer in place. EAGAIN means connected with nothing to read
    // yet, and any other error, such as ECONNREFUSED, is the failed connect.
    if (::recv(fd, &byte, 1, MSG_PEEK) < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        throw io::UnixIoException::fromErrno("connect", errno, __FILE__, __LINE__);
    return result;
}

base::SharedPtr<Socket> DefaultSocketFactory::clone(base::SharedPtr<const Socket> other)
{
    TAMRIX_ASSERT(!other.empty());
    // The duplicate shares its open file description with other's descriptor, so O_NONBLOCK is set
    // for both.
    base::Guard<int> descriptor(safeDup(getHandle(*other)), CloseDescriptor());
    setNonblocking(descriptor.get());
    return DefaultSocket::create(wait(), descriptor);
}

std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> DefaultSocketFactory::socketpair()
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) < 0)
        throw io::UnixIoException::fromErrno("socketpair", errno, __FILE__, __LINE__);
    // Both ends are guarded before anything can throw, so neither leaks if a later step fails.
    base::Guard<int> first(fds[0], CloseDescriptor());
    base::Guard<int> second(fds[1], CloseDescriptor());
    setNonblocking(fds[0]);
    setNonblocking(fds[1]);
    base::SharedPtr<Socket> a = DefaultSocket::create(wait(), first);
    base::SharedPtr<Socket> b = DefaultSocket::create(wait(), second);
    return std::make_pair(a, b);
}

ListenerFactory& DefaultSocketFactory::listenerFactory()
{
    return DefaultListenerFactory::instance();
}

} // namespace net
} // namespace tamrix
