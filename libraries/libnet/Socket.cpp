/*
 * Bridges the device interface to socket calls. read and write turn the absolute connection
 * deadline into a per-call time-out and pass it to recv or send, and the reference and
 * pointer-less overloads end in the pure pointer-taking recv and send.
 */
#include "libnet/Socket.h"

#include "libbase/Timeout.h"
#include "libnet/OperationTimedOut.h"

namespace tamrix {
namespace net {

namespace {

// Read, write, seek and append: a socket is opened both ways.
const io::OpenMode SOCKET_OPEN_MODE =
    io::OpenMode(io::OPEN_READ) | io::OpenMode(io::OPEN_WRITE) | io::OpenMode(io::OPEN_SEEK) |
    io::OpenMode(io::OPEN_APPEND);

} // namespace

Socket::Socket(Wait& wait) : io::Device(SOCKET_OPEN_MODE), Waitable(wait)
{
}

Socket::~Socket() = default;

std::size_t Socket::read(void* buffer, std::size_t size)
{
    // A default Timestamp means no deadline is set, so the call blocks without limit.
    if (m_deadline == base::Timestamp())
        return recv(buffer, size);
    // The time left is recomputed on every call: with the deadline set 10 s ahead and 7 s already
    // gone, this recv gets 3 s.
    const double remaining = m_deadline - base::Timestamp::now();
    // A deadline already passed fails at once, before any system call.
    if (remaining <= 0.0)
        throw OperationTimedOut("recv", __FILE__, __LINE__);
    return recv(buffer, size, base::Timeout(remaining));
}

std::size_t Socket::write(const void* data, std::size_t size)
{
    if (m_deadline == base::Timestamp())
        return send(data, size);
    const double remaining = m_deadline - base::Timestamp::now();
    if (remaining <= 0.0)
        throw OperationTimedOut("send", __FILE__, __LINE__);
    return send(data, size, base::Timeout(remaining));
}

void Socket::flush()
{
}

std::size_t Socket::recv(void* buffer, std::size_t size)
{
    return recv(buffer, size, static_cast<base::Timeout*>(nullptr));
}

std::size_t Socket::send(const void* data, std::size_t size)
{
    return send(data, size, static_cast<base::Timeout*>(nullptr));
}

std::size_t Socket::recv(void* buffer, std::size_t size, const base::Timeout& timeout)
{
    // The copy absorbs any reduction that recv makes, so the caller's time-out is unchanged.
    base::Timeout copy(timeout);
    return recv(buffer, size, &copy);
}

std::size_t Socket::send(const void* data, std::size_t size, const base::Timeout& timeout)
{
    base::Timeout copy(timeout);
    return send(data, size, &copy);
}

void Socket::setConnectionTimeout(const base::Timeout& timeout)
{
    // A zero time-out clears the deadline rather than setting one equal to now.
    if (timeout.seconds() == 0.0)
        m_deadline = base::Timestamp();
    else
        m_deadline = base::Timestamp::now() + timeout;
}

} // namespace net
} // namespace tamrix
