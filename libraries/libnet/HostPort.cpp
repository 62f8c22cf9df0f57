/*
 * HostPort's swap, clear and comparisons; clear restores the default state, so empty() is true
 * afterwards.
 */
#include "libnet/HostPort.h"

#include <utility>

namespace tamrix {
namespace net {

void HostPort::swap(HostPort& other)
{
    m_host.swap(other.m_host);
    std::swap(m_port, other.m_port);
}

void HostPort::clear()
{
    m_host.clear();
    m_port = 0;
}

bool operator==(const HostPort& a, const HostPort& b)
{
    return a.host() == b.host() && a.port() == b.port();
}

bool operator!=(const HostPort& a, const HostPort& b)
{
    return !(a == b);
}

// For example, ("a", 25) orders before ("a", 587), which orders before ("b", 1).
bool operator<(const HostPort& a, const HostPort& b)
{
    const int order = a.host().compare(b.host());
    if (order != 0)
        return order < 0;
    return a.port() < b.port();
}

} // namespace net
} // namespace tamrix
