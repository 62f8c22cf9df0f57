// A list of address ranges, each from a first to a last address (both
// included), in the order added; ranges may overlap, and one whose first
// address lies above its last holds nothing. Addresses are ordered IPv4
// before IPv6, then by their bytes. has() is true for any address while the
// list is empty. Plain value; nothing fails.
#pragma once

#include "libnet/IpAddress.h"

#include <utility>
#include <vector>

namespace tamrix {
namespace dns {

class IpAddressRanges {
public:
    void add(const net::IpAddress& first, const net::IpAddress& last);
    void add(const net::IpAddress& address);
    bool has(const net::IpAddress& address) const;
    bool empty() const { return m_ranges.empty(); }
    void clear();

private:
    std::vector<std::pair<net::IpAddress, net::IpAddress>> m_ranges;
};

} // namespace dns
} // namespace tamrix
