// The system's form of a socket address: a 28-byte buffer holding an IPv4 or
// IPv6 socket address, converted to and from net::SocketAddress. Built empty
// for accept, getpeername, getsockname and recvfrom to fill, from a
// SocketAddress, or from a system sockaddr. No address mapping is done here:
// an IPv4-mapped IPv6 address stays IPv6. An address that is neither IPv4 nor
// IPv6 fails with the assertion text "Neither IPv4 nor IPv6".
#pragma once

#include "libnet/SocketAddress.h"

struct sockaddr;

namespace tamrix {
namespace net {

class Sockaddr {
public:
    // All zero, for the system to fill.
    Sockaddr();
    explicit Sockaddr(const SocketAddress& address);
    // Copies 16 bytes of an AF_INET address, 28 of an AF_INET6 one; of any
    // other family only the family, so that size() and address() refuse it.
    explicit Sockaddr(const sockaddr* address);

    sockaddr* data();
    const sockaddr* data() const;
    // The buffer's size, 28: the length to hand to the system calls that fill it.
    unsigned int capacity() const { return CAPACITY; }
    // 16 for AF_INET, 28 for AF_INET6.
    unsigned int size() const;
    SocketAddress address() const;

private:
    static constexpr unsigned int CAPACITY = 28;

    alignas(8) unsigned char m_buffer[CAPACITY];
};

} // namespace net
} // namespace tamrix
