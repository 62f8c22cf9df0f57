/*
 * Implements the POSIX stream socket. At start-up, SIGPIPE is set to be ignored for the whole
 * process. create() moves a descriptor from a guard into a shared pointer whose Delete policy
 * closes it. recv and send make the system call and, when it would block, wait through the
 * socket's bound wait and call again. The peer and local addresses come from getpeername and
 * getsockname, and IPv4-mapped addresses are unmapped.
 */
#include "libnet/posix/DefaultSocket.h"

#include "libbase/Guard.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/Sockaddr.h"
#include "libnet/posix/SocketCalls.h"

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <sys/stat.h>

namespace tamrix {
namespace net {

namespace {

// Writes through other descriptors than these sockets (pipes, foreign
// libraries) must not end the process either; set before main, never
// restored.
struct IgnoreSigpipe {
    // Runs during static initialisation of the object below, so the setting is in place before
    // main.
    IgnoreSigpipe()
    {
        struct sigaction action;
        action.sa_handler = SIG_IGN;
        action.sa_flags = 0;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGPIPE, &action, nullptr);
    }
};

const IgnoreSigpipe ignoreSigpipe;

// The upper bound that blockSize reports, whatever the file system suggests.
const std::size_t MAX_BLOCK_SIZE = 4096;

// Gives the system the full buffer capacity. The length written back must match the family's size
// (16 or 28), which the assertion checks.
SocketAddress addressOf(int fd, bool peer)
{
    Sockaddr sa;
    socklen_t size = sa.capacity();
    const int result = peer ? ::getpeername(fd, sa.data(), &size) : ::getsockname(fd, sa.data(), &size);
    if (result < 0)
        throw io::UnixIoException::fromErrno(peer ? "getpeername" : "getsockname", errno, __FILE__, __LINE__);
    TAMRIX_ASSERT(sa.size() == size);
    return unmapIpv4(sa.address());
}

} // namespace

void DefaultSocket::Delete::operator()(DefaultSocket* socket) const
{
    // Read before delete, because the member cannot be read once the socket is freed.
    const int fd = socket->m_fd;
    delete socket;
    // m_fd stays -1 until create has taken the descriptor from the guard, so a pointer dropped
    // before then leaves closing to the guard.
    if (fd != -1)
        closeDescriptor(fd);
}

base::SharedPtr<Socket> DefaultSocket::create(Wait& wait, base::Guard<int>& descriptor)
{
    DefaultSocket* socket = new DefaultSocket(wait);
    base::SharedPtr<Socket> result(
        socket, base::make_counter_from_dtor(base::make_destructor(socket, Delete())));
    socket->m_fd = descriptor.release();
    return result;
}

DefaultSocket::DefaultSocket(Wait& wait) : Socket(wait), m_fd(-1)
{
}

DefaultSocket::~DefaultSocket() = default;

// st_blksize capped at MAX_BLOCK_SIZE: 65536 gives 4096, while 512 stays 512.
std::size_t DefaultSocket::blockSize() const
{
    struct stat status;
    if (::fstat(m_fd, &status) < 0)
        throw io::UnixIoException::fromErrno("fstat", errno, __FILE__, __LINE__);
    const std::size_t size = static_cast<std::size_t>(status.st_blksize);
    return size > MAX_BLOCK_SIZE ? MAX_BLOCK_SIZE : size;
}

SocketAddress DefaultSocket::peerAddress() const
{
    return addressOf(m_fd, true);
}

SocketAddress DefaultSocket::localAddress() const
{
    return addressOf(m_fd, false);
}

void DefaultSocket::shutdown(IoFlags directions)
{
    if (::shutdown(m_fd, toShutdownMode(directions)) < 0)
        throw io::UnixIoException::fromErrno("shutdown", errno, __FILE__, __LINE__);
}

// Returns 0 at the peer's orderly end of stream. Each time the call would block, it waits for
// readability with the same time-out pointer and tries again, so the wait can lower the time left
// across repeats.
std::size_t DefaultSocket::recv(void* buffer, std::size_t size, base::Timeout* timeout)
{
    for (;;) {
        const ssize_t count = ::recv(m_fd, buffer, size, 0);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw io::UnixIoException::fromErrno("recv", errno, __FILE__, __LINE__);
        wait(IoFlags(IO_READ), timeout);
    }
}

// May return fewer bytes than size. MSG_NOSIGNAL keeps this call itself from raising SIGPIPE,
// separately from the process-wide setting.
std::size_t DefaultSocket::send(const void* data, std::size_t size, base::Timeout* timeout)
{
    for (;;) {
        const ssize_t count = ::send(m_fd, data, size, MSG_NOSIGNAL);
        if (count >= 0)
            return static_cast<std::size_t>(count);
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw io::UnixIoException::fromErrno("send", errno, __FILE__, __LINE__);
        wait(IoFlags(IO_WRITE), timeout);
    }
}

} // namespace net
} // namespace tamrix
