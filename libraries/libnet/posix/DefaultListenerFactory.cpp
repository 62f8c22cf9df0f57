/*
 * Creates listening TCP sockets by running socket, the non-blocking switch, the options, bind and
 * listen in that order. A guard closes the descriptor if any step throws, and
 * DefaultListener::create takes it over at the end. clone instead duplicates another listener's
 * descriptor. Both kinds of listener use the factory's wait.
 */
#include "libnet/posix/DefaultListenerFactory.h"

#include "libbase/Guard.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultListener.h"
#include "libnet/posix/DefaultWait.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tamrix {
namespace net {

namespace {

// Sets one boolean option to on. For example, setOption(fd, SOL_SOCKET, SO_REUSEADDR) turns on
// address reuse.
void setOption(int fd, int level, int option)
{
    const int on = 1;
    if (::setsockopt(fd, level, option, &on, sizeof on) < 0)
        throw io::UnixIoException::fromErrno("setsockopt", errno, __FILE__, __LINE__);
}

} // namespace

DefaultListenerFactory::DefaultListenerFactory() : ListenerFactory(DefaultWait::instance())
{
}

DefaultListenerFactory::DefaultListenerFactory(Wait& wait) : ListenerFactory(wait)
{
}

DefaultListenerFactory::~DefaultListenerFactory() = default;

base::SharedPtr<Listener> DefaultListenerFactory::listen(const SocketAddress& local, unsigned int backlog)
{
    // The family comes from the local address alone, so an IPv4 address gives an IPv4-only
    // listener.
    const bool ipv6 = local.ip().version() == IPV6;
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw io::UnixIoException::fromErrno("socket", errno, __FILE__, __LINE__);
    base::Guard<int> descriptor(fd, CloseDescriptor());
    setNonblocking(fd);
    // Lets a restarted server bind its port again while connections of the previous one linger in
    // TIME_WAIT.
    setOption(fd, SOL_SOCKET, SO_REUSEADDR);
    // IPv4 clients come through IPv4 listeners, so that IPv4 rules see them
    // as IPv4 clients.
    if (ipv6)
        setOption(fd, IPPROTO_IPV6, IPV6_V6ONLY);
    const Sockaddr address(local);
    if (::bind(fd, address.data(), address.size()) < 0)
        throw io::UnixIoException::fromErrno("bind", errno, __FILE__, __LINE__);
    // The backlog is only a hint that the system may cap.
    if (::listen(fd, static_cast<int>(backlog)) < 0)
        throw io::UnixIoException::fromErrno("listen", errno, __FILE__, __LINE__);
    return DefaultListener::create(wait(), descriptor);
}

base::SharedPtr<Listener> DefaultListenerFactory::clone(base::SharedPtr<const Listener> other)
{
    TAMRIX_ASSERT(!other.empty());
    // The duplicate keeps the listening socket open after the other listener closes its own
    // descriptor.
    base::Guard<int> descriptor(safeDup(getHandle(*other)), CloseDescriptor());
    setNonblocking(descriptor.get());
    return DefaultListener::create(wait(), descriptor);
}

} // namespace net
} // namespace tamrix
