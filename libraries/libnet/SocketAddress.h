// A numeric endpoint: an IP address and a port in host order. Parsed from and
// printed as "a.b.c.d:port" or "[v6]:port", and printed as a compact hex form
// for identifiers. A text without ":" throws debug::InvalidArgumentException
// "Invalid socket address"; bad address or port texts fail as IpAddress and
// base::strtoi fail.
#pragma once

#include "libnet/IpAddress.h"

#include <string>

namespace tamrix {
namespace net {

class SocketAddress {
public:
    static const SocketAddress ANY;
    static const SocketAddress ANY_V6;

    constexpr SocketAddress() : m_ip(), m_port(0) {}
    constexpr SocketAddress(const IpAddress& ip, unsigned short port) : m_ip(ip), m_port(port) {}
    explicit SocketAddress(const std::string& text);
    explicit SocketAddress(const char* text);

    const IpAddress& ip() const { return m_ip; }
    unsigned short port() const { return m_port; }
    void setIp(const IpAddress& ip) { m_ip = ip; }
    void setPort(unsigned short port) { m_port = port; }

    void swap(SocketAddress& other);

    std::string toString() const;
    // The address's hex digits followed by the port as 4 hex digits.
    std::string hexCoded() const;

private:
    IpAddress m_ip;
    unsigned short m_port;
};

bool operator==(const SocketAddress& a, const SocketAddress& b);
bool operator!=(const SocketAddress& a, const SocketAddress& b);
// By address (all IPv4 first), then by port.
bool operator<(const SocketAddress& a, const SocketAddress& b);

} // namespace net
} // namespace tamrix
