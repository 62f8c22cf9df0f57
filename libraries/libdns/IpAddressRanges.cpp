/*
 * An inclusive list of address ranges; an empty list accepts every address.
 */
#include "libdns/IpAddressRanges.h"

namespace tamrix {
namespace dns {

void IpAddressRanges::add(const net::IpAddress& first, const net::IpAddress& last)
{
    m_ranges.emplace_back(first, last);
}

void IpAddressRanges::add(const net::IpAddress& address)
{
    add(address, address);
}

bool IpAddressRanges::has(const net::IpAddress& address) const
{
    if (m_ranges.empty())
        return true;
    for (const auto& range : m_ranges) {
        // An address is inside when it is neither below the first nor above the last address of a
        // range.
        if (!(address < range.first) && !(range.second < address))
            return true;
    }
    return false;
}

void IpAddressRanges::clear()
{
    m_ranges.clear();
}

} // namespace dns
} // namespace tamrix
