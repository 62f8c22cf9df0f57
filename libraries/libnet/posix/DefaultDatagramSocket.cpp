/*
 * Implements a UDP socket over a non-blocking descriptor. Each transfer loops over a system call
 * and a readiness wait from the bound Wait, retrying only on EAGAIN or EWOULDBLOCK. Options go
 * through setsockopt and getsockopt at SOL_SOCKET level. The descriptor is owned by the deleter
 * that create installs, not by the object.
 */
#include "libnet/posix/DefaultDatagramSocket.h"

#include "libbase/Guard.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <sys/socket.h>

namespace tamrix {
namespace net {

namespace {

// POSIX lets these two codes differ, so both must be tested.
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// For a socket that is not connected, getpeername fails and this throws.
SocketAddress addressOf(int fd, bool peer)
{
    Sockaddr sa;
    socklen_t size = sa.capacity();
    const int result = peer ? ::getpeername(fd, sa.data(), &size) : ::getsockname(fd, sa.data(), &size);
    if (result < 0)
        throw io::UnixIoException::fromErrno(peer ? "getpeername" : "getsockname", errno, __FILE__, __LINE__);
    TAMRIX_ASSERT(sa.size() == size);
    return sa.address();
}

} // namespace

void DefaultDatagramSocket::Delete::operator()(DefaultDatagramSocket* socket) const
{
    // Read before the delete, because the socket's memory is gone afterwards.
    const int fd = socket->m_fd;
    delete socket;
    // Closing after the delete means a close failure thrown from here cannot leave the socket
    // object behind.
    if (fd != -1)
        closeDescriptor(fd);
}

base::SharedPtr<DatagramSocket> DefaultDatagramSocket::create(Wait& wait, base::Guard<int>& descriptor)
{
    // Starts with descriptor -1, so Delete closes nothing if the owning pointer is destroyed
    // before the hand-over.
    DefaultDatagramSocket* socket = new DefaultDatagramSocket(wait);
    base::SharedPtr<DatagramSocket> result(
        socket, base::make_counter_from_dtor(base::make_destructor(socket, Delete())));
    // Released only now, so that until the pointer stands a throw leaves the guard to close the
    // descriptor.
    socket->m_fd = descriptor.release();
    return result;
}

DefaultDatagramSocket::DefaultDatagramSocket(Wait& wait) : DatagramSocket(wait), m_fd(-1)
{
}

DefaultDatagramSocket::~DefaultDatagramSocket() = default;

SocketAddress DefaultDatagramSocket::localAddress() const
{
    return addressOf(m_fd, false);
}

SocketAddress DefaultDatagramSocket::peerAddress() const
{
    return addressOf(m_fd, true);
}

void DefaultDatagramSocket::setBroadcast(bool on)
{
    setOption(SO_BROADCAST, on ? 1 : 0);
}

bool DefaultDatagramSocket::isBroadcast() const
{
    return getOption(SO_BROADCAST) != 0;
}

void DefaultDatagramSocket::setMaxRecvBufferSize(int size)
{
    setOption(SO_RCVBUF, size);
}

// The system doubles the size set, for its own bookkeeping.
int DefaultDatagramSocket::getMaxRecvBufferSize() const
{
    // For example, after setMaxRecvBufferSize(4096) the system reports 8192, and this returns
    // 4096.
    return getOption(SO_RCVBUF) / 2;
}

void DefaultDatagramSocket::setMaxSendBufferSize(int size)
{
    setOption(SO_SNDBUF, size);
}

int DefaultDatagramSocket::getMaxSendBufferSize() const
{
    return getOption(SO_SNDBUF) / 2;
}

std::size_t DefaultDatagramSocket::recv(void* buffer, std::size_t length, base::Timeout* timeout,
                                        SocketAddress* from)
{
    for (;;) {
        // Waiting first avoids a wasted call. The loop covers a readiness report that finds no
        // datagram, for example when another reader took it first. The same time-out is passed
        // each round.
        wait(IoFlags(IO_READ), timeout);
        Sockaddr sa;
        // Reset on every round because recvfrom overwrites it with the length it filled in.
        socklen_t size = sa.capacity();
        const ssize_t count = ::recvfrom(m_fd, buffer, length, 0, sa.data(), &size);
        if (count >= 0) {
            if (from) {
                TAMRIX_ASSERT(sa.size() == size);
                *from = sa.address();
            }
            // A count of 0 is an empty datagram, not end of stream.
            return static_cast<std::size_t>(count);
        }
        if (!wouldBlock(errno))
            throw io::UnixIoException::fromErrno("recvfrom", errno, __FILE__, __LINE__);
    }
}

std::size_t DefaultDatagramSocket::send(const void* data, std::size_t length, base::Timeout* timeout,
                                        const SocketAddress* to)
{
    for (;;) {
        ssize_t count;
        // Without a target address, plain send needs a connected socket.
        if (to) {
            const Sockaddr sa(*to);
            count = ::sendto(m_fd, data, length, 0, sa.data(), sa.size());
        } else {
            count = ::send(m_fd, data, length, 0);
        }
        // A datagram is sent whole or not at all, so any non-negative count ends the call.
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (!wouldBlock(errno))
            throw io::UnixIoException::fromErrno("sendto", errno, __FILE__, __LINE__);
        // Wait only after a failed attempt, then try the call again.
        wait(IoFlags(IO_WRITE), timeout);
    }
}

void DefaultDatagramSocket::setOption(int name, int value)
{
    if (::setsockopt(m_fd, SOL_SOCKET, name, &value, sizeof value) < 0)
        throw io::UnixIoException::fromErrno("setsockopt", errno, __FILE__, __LINE__);
}

int DefaultDatagramSocket::getOption(int name) const
{
    // Zero-initialised so that a short result from the system leaves no garbage in the value.
    int value = 0;
    socklen_t size = sizeof value;
    if (::getsockopt(m_fd, SOL_SOCKET, name, &value, &size) < 0)
        throw io::UnixIoException::fromErrno("getsockopt", errno, __FILE__, __LINE__);
    return value;
}

} // namespace net
} // namespace tamrix
