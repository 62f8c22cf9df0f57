/*
 * Wraps the POSIX calls shared by the socket classes. These are fcntl for O_NONBLOCK, dup and
 * close, and the conversions from direction flags and time-outs into poll events, shutdown modes,
 * timeval and poll milliseconds. It also unmaps IPv4-mapped addresses. Each failing call throws
 * through UnixIoException::fromErrno with the call's name.
 */
#include "libnet/posix/SocketCalls.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/SocketAddress.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace tamrix {
namespace net {

namespace {

// Reads the status flags and writes them back only when O_NONBLOCK must change, so other flags are
// kept and an unneeded fcntl is skipped.
void changeFlags(int fd, bool nonblocking)
{
    TAMRIX_ASSERT(fd != -1);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0)
        throw io::UnixIoException::fromErrno("fcntl", errno, __FILE__, __LINE__);
    const int wanted = nonblocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0)
        throw io::UnixIoException::fromErrno("fcntl", errno, __FILE__, __LINE__);
}

} // namespace

void setNonblocking(int fd)
{
    changeFlags(fd, true);
}

void setBlocking(int fd)
{
    changeFlags(fd, false);
}

int safeDup(int fd)
{
    TAMRIX_ASSERT(fd != -1);
    const int copy = ::dup(fd);
    if (copy < 0)
        throw io::UnixIoException::fromErrno("dup", errno, __FILE__, __LINE__);
    return copy;
}

void closeDescriptor(int fd)
{
    if (::close(fd) < 0 && errno != EINTR)
        throw io::UnixIoException::fromErrno("close", errno, __FILE__, __LINE__);
}

// The result of close is ignored, so the guard never throws while cleaning up.
void CloseDescriptor::operator()(int fd) const
{
    ::close(fd);
}

short toPollMode(IoFlags flags)
{
    short events = 0;
    if (flags.isSet(IO_READ))
        events |= POLLIN;
    if (flags.isSet(IO_WRITE))
        events |= POLLOUT;
    return events;
}

IoFlags toIoMode(int events)
{
    IoFlags flags;
    if (events & POLLIN)
        flags.set(IO_READ);
    if (events & POLLOUT)
        flags.set(IO_WRITE);
    return flags;
}

// With neither flag set, SHUT_RD is returned.
int toShutdownMode(IoFlags flags)
{
    const bool read = flags.isSet(IO_READ);
    const bool write = flags.isSet(IO_WRITE);
    if (read && write)
        return SHUT_RDWR;
    if (write)
        return SHUT_WR;
    return SHUT_RD;
}

// For example, 1.25 s gives tv_sec 1 and tv_usec 250000.
timeval* toTimeval(const base::Timeout& timeout, timeval* tv)
{
    const double seconds = timeout.seconds();
    tv->tv_sec = static_cast<time_t>(seconds);
    tv->tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv->tv_sec)) * 1000000.0);
    return tv;
}

base::Timeout toTimeout(const timeval* tv)
{
    // The Timeout keeps a negative sum at 0.
    return base::Timeout(static_cast<double>(tv->tv_sec) + static_cast<double>(tv->tv_usec) * 0.000001);
}

// For example, 0.0019 s gives 1, and seconds beyond INT_MAX milliseconds give INT_MAX, so the cast
// cannot overflow.
int toMilliseconds(const base::Timeout& timeout)
{
    const double milliseconds = timeout.seconds() * 1000.0;
    if (milliseconds >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(milliseconds);
}

SocketAddress unmapIpv4(const SocketAddress& address)
{
    static const unsigned char prefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    const IpAddress& ip = address.ip();
    // Only an IPv6 address whose first 12 bytes equal the mapped prefix is changed. Its last 4
    // bytes become the IPv4 address.
    if (ip.version() != IPV6 || std::memcmp(ip.data(), prefix, sizeof prefix) != 0)
        return address;
    return SocketAddress(IpAddress(ip.data() + sizeof prefix, 4), address.port());
}

} // namespace net
} // namespace tamrix
