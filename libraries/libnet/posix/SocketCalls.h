// The descriptor and address helpers of the POSIX socket classes:
// non-blocking mode, duplication and closing of descriptors, conversions
// between direction flags and the poll and shutdown constants, between
// time-outs and timeval and poll milliseconds, and the reading of an
// IPv4-mapped IPv6 address as the IPv4 address it stands for. Failed system
// calls throw the io::IoException of io::UnixIoException::fromErrno naming
// the call; an invalid descriptor is an assertion failure.
#pragma once

#include "libnet/IoFlag.h"

struct timeval;

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class SocketAddress;

void setNonblocking(int fd);
void setBlocking(int fd);
int safeDup(int fd);

// Closes once: after EINTR the descriptor is already released on Linux, so
// that counts as closed. Any other failure throws ("close").
void closeDescriptor(int fd);

// The close action of a descriptor guard; a failure is dropped, as the
// guard only cleans up after another failure.
struct CloseDescriptor {
    void operator()(int fd) const;
};

short toPollMode(IoFlags flags);
// POLLERR, POLLHUP, POLLNVAL and POLLPRI give no flag.
IoFlags toIoMode(int events);
int toShutdownMode(IoFlags flags);
timeval* toTimeval(const base::Timeout& timeout, timeval* tv);
base::Timeout toTimeout(const timeval* tv);
// 1000 times the seconds, truncated (and capped at the largest int).
int toMilliseconds(const base::Timeout& timeout);

// ::ffff:a.b.c.d becomes a.b.c.d with the same port; every other address is
// returned unchanged.
SocketAddress unmapIpv4(const SocketAddress& address);

} // namespace net
} // namespace tamrix
