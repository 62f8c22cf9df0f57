/*
 * Converts between SocketAddress and the system's sockaddr_in or sockaddr_in6, held in an aligned,
 * zero-filled byte buffer. Whole structures are copied in and out with memcpy. The family stored
 * in the buffer decides both size() and the conversion in address(), so everything else follows
 * from the family that was written or filled in.
 */
#include "libnet/posix/Sockaddr.h"

#include "libdebug/Assert.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

namespace tamrix {
namespace net {

// These keep the 28-byte CAPACITY and the alignas(8) buffer large and aligned enough for either
// structure.
static_assert(sizeof(sockaddr_in) == 16, "unexpected sockaddr_in size");
static_assert(sizeof(sockaddr_in6) == 28, "unexpected sockaddr_in6 size");
static_assert(alignof(sockaddr_in6) <= 8, "unexpected sockaddr_in6 alignment");

namespace {

// The buffer is read and written through memcpy of whole structures, so no
// object is ever accessed through a pointer of another type.
sa_family_t familyOf(const unsigned char* buffer)
{
    sa_family_t family;
    std::memcpy(&family, buffer + offsetof(sockaddr, sa_family), sizeof family);
    return family;
}

} // namespace

Sockaddr::Sockaddr() : m_buffer{} {}

Sockaddr::Sockaddr(const SocketAddress& addr) : m_buffer{}
{
    if (addr.ip().version() == IPV4) {
        // Zero-initialised, so the padding and the IPv6 flow and scope fields are 0 in the buffer.
        sockaddr_in in{};
        sockaddr_in* ptr = &in;
        TAMRIX_ASSERT(addr.ip().size() == sizeof(ptr->sin_addr));
        ptr->sin_family = AF_INET;
        // htons puts the port in network byte order, as the system expects.
        ptr->sin_port = htons(addr.port());
        std::memcpy(&ptr->sin_addr, addr.ip().data(), sizeof(ptr->sin_addr));
        std::memcpy(m_buffer, ptr, sizeof in);
    } else if (addr.ip().version() == IPV6) {
        sockaddr_in6 in6{};
        sockaddr_in6* ptr = &in6;
        TAMRIX_ASSERT(addr.ip().size() == sizeof(ptr->sin6_addr));
        ptr->sin6_family = AF_INET6;
        ptr->sin6_port = htons(addr.port());
        std::memcpy(&ptr->sin6_addr, addr.ip().data(), sizeof(ptr->sin6_addr));
        std::memcpy(m_buffer, ptr, sizeof in6);
    } else {
        TAMRIX_FAIL("Neither IPv4 nor IPv6");
    }
}

// The family is read with memcpy, not through the pointer's type.
Sockaddr::Sockaddr(const sockaddr* address) : m_buffer{}
{
    sa_family_t family;
    std::memcpy(&family, reinterpret_cast<const unsigned char*>(address) +
                             offsetof(sockaddr, sa_family),
                sizeof family);
    // For an unknown family, the copy ends with the family field, so only the family is kept.
    std::size_t length = offsetof(sockaddr, sa_family) + sizeof family;
    if (family == AF_INET)
        length = sizeof(sockaddr_in);
    else if (family == AF_INET6)
        length = sizeof(sockaddr_in6);
    std::memcpy(m_buffer, address, length);
}

sockaddr* Sockaddr::data()
{
    return reinterpret_cast<sockaddr*>(m_buffer);
}

const sockaddr* Sockaddr::data() const
{
    return reinterpret_cast<const sockaddr*>(m_buffer);
}

// A Sockaddr still all zero, before the system fills it, has neither family and fails here.
unsigned int Sockaddr::size() const
{
    const sa_family_t family = familyOf(m_buffer);
    if (family == AF_INET)
        return sizeof(sockaddr_in);
    if (family == AF_INET6)
        return sizeof(sockaddr_in6);
    TAMRIX_FAIL("Neither IPv4 nor IPv6");
}

// ntohs returns the port to host order, so port 8080 comes back as 8080.
SocketAddress Sockaddr::address() const
{
    const sa_family_t family = familyOf(m_buffer);
    if (family == AF_INET) {
        sockaddr_in in;
        std::memcpy(&in, m_buffer, sizeof in);
        return SocketAddress(IpAddress(&in.sin_addr, sizeof in.sin_addr), ntohs(in.sin_port));
    }
    if (family == AF_INET6) {
        sockaddr_in6 in6;
        std::memcpy(&in6, m_buffer, sizeof in6);
        return SocketAddress(IpAddress(&in6.sin6_addr, sizeof in6.sin6_addr),
                             ntohs(in6.sin6_port));
    }
    TAMRIX_FAIL("Neither IPv4 nor IPv6");
}

} // namespace net
} // namespace tamrix
