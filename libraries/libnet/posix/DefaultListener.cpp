/*
 * Implements a TCP listener over a non-blocking descriptor. accept first waits for readiness
 * through the bound Wait with a copy of the time-out, then takes one connection. The connection is
 * wrapped as a DefaultSocket on the same wait. The descriptor is owned by the deleter installed by
 * create, as with the datagram socket.
 */
#include "libnet/posix/DefaultListener.h"

#include "libbase/Guard.h"
#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocket.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <sys/socket.h>

namespace tamrix {
namespace net {

void DefaultListener::Delete::operator()(DefaultListener* listener) const
{
    const int fd = listener->m_fd;
    // The descriptor is taken before the delete and closed after it, so a close failure is thrown
    // once the object is gone.
    delete listener;
    if (fd != -1)
        closeDescriptor(fd);
}

base::SharedPtr<Listener> DefaultListener::create(Wait& wait, base::Guard<int>& descriptor)
{
    DefaultListener* listener = new DefaultListener(wait);
    base::SharedPtr<Listener> result(
        listener, base::make_counter_from_dtor(base::make_destructor(listener, Delete())));
    // Released only after the shared pointer exists, so the guard still closes the descriptor if
    // that construction throws.
    listener->m_fd = descriptor.release();
    return result;
}

DefaultListener::DefaultListener(Wait& wait) : Listener(wait), m_fd(-1)
{
}

DefaultListener::~DefaultListener() = default;

base::SharedPtr<Socket> DefaultListener::accept(const base::Timeout& timeout, SocketAddress* peer)
{
    TAMRIX_ASSERT(m_fd != -1);
    // A copy, because the caller's time-out is const while the wait may lower it.
    base::Timeout left(timeout);
    // A listening socket only ever becomes readable.
    wait(IO_READ | IO_WRITE, &left);
    Sockaddr sa;
    socklen_t size = sa.capacity();
    const int fd = ::accept(m_fd, sa.data(), &size);
    if (fd < 0) {
        // Readiness was reported but the connection is gone, so this is treated as running out of
        // time.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            throw OperationTimedOut("accept", __FILE__, __LINE__);
        throw io::UnixIoException::fromErrno("accept", errno, __FILE__, __LINE__);
    }
    // The guard closes the accepted descriptor if setNonblocking or DefaultSocket::create throws.
    base::Guard<int> descriptor(fd, CloseDescriptor());
    // Set explicitly on the accepted descriptor so that DefaultSocket's calls return EAGAIN
    // instead of blocking.
    setNonblocking(fd);
    if (peer) {
        TAMRIX_ASSERT(sa.size() == size);
        *peer = unmapIpv4(sa.address());
    }
    // The connection shares the listener's wait, so a fiber-based listener yields fiber-based
    // sockets.
    return DefaultSocket::create(getWait(*this), descriptor);
}

SocketAddress DefaultListener::localAddress() const
{
    TAMRIX_ASSERT(m_fd != -1);
    Sockaddr sa;
    socklen_t size = sa.capacity();
    if (::getsockname(m_fd, sa.data(), &size) < 0)
        throw io::UnixIoException::fromErrno("getsockname", errno, __FILE__, __LINE__);
    TAMRIX_ASSERT(sa.size() == size);
    return sa.address();
}

} // namespace net
} // namespace tamrix
