/*
 * Parses, prints and orders numeric endpoints. Parsing splits at the last colon and hands the two
 * parts to IpAddress and base::strtoi; printing brackets IPv6 addresses.
 */
#include "libnet/SocketAddress.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

#include <utility>

namespace tamrix {
namespace net {

const SocketAddress SocketAddress::ANY(IpAddress(IPV4), 0);
const SocketAddress SocketAddress::ANY_V6(IpAddress(IPV6), 0);

namespace {

// Splits at the last ":"; brackets around the address are dropped.
SocketAddress parse(const std::string& text)
{
    const std::string::size_type colon = text.rfind(':');
    if (colon == std::string::npos)
        throw debug::InvalidArgumentException("Invalid socket address", __FILE__, __LINE__);
    std::string address;
    // "[::1]:80" has its last colon at 5 and a ']' at 4, so the address is substr(1, 3), "::1". An
    // unbracketed IPv6 text is also split at its last colon.
    if (colon > 1 && text[0] == '[' && text[colon - 1] == ']')
        address = text.substr(1, colon - 2);
    else
        address = text.substr(0, colon);
    const IpAddress ip(address);
    return SocketAddress(ip, base::strtoi<unsigned short>(text.substr(colon + 1), 10));
}

} // namespace

SocketAddress::SocketAddress(const std::string& text) : SocketAddress(parse(text)) {}

SocketAddress::SocketAddress(const char* text) : SocketAddress(std::string(text)) {}

void SocketAddress::swap(SocketAddress& other)
{
    m_ip.swap(other.m_ip);
    std::swap(m_port, other.m_port);
}

std::string SocketAddress::toString() const
{
    const std::string port = base::itostr<unsigned short>(m_port, 10, 0);
    if (m_ip.version() == IPV4)
        return m_ip.toString() + ":" + port;
    // IPv6 is bracketed so that its own colons are not mistaken for the port separator when parsed
    // back.
    return "[" + m_ip.toString() + "]:" + port;
}

std::string SocketAddress::hexCoded() const
{
    // Port 80 is appended as "0050", so the port always takes the last four characters.
    return m_ip.toHexString() + base::itostr<unsigned short>(m_port, 16, 4);
}

bool operator==(const SocketAddress& a, const SocketAddress& b)
{
    return a.ip() == b.ip() && a.port() == b.port();
}

bool operator!=(const SocketAddress& a, const SocketAddress& b)
{
    return !(a == b);
}

bool operator<(const SocketAddress& a, const SocketAddress& b)
{
    // Compares addresses first, so the port only decides between equal addresses.
    if (a.ip() != b.ip())
        return a.ip() < b.ip();
    return a.port() < b.port();
}

} // namespace net
} // namespace tamrix
