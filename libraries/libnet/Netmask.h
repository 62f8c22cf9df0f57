// A network as an address and a prefix length. The network is stored with
// every bit beyond the prefix cleared; a prefix longer than the address keeps
// the whole address. Built from an address and a prefix length, a host
// address, or an address and a mask written as an address ("IP version
// mismatch" or "Invalid netmask", debug::InvalidArgumentException, when the
// mask does not fit). Answers whether it covers an address.
#pragma once

#include "libnet/IpAddress.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace net {

class Netmask {
public:
    static const Netmask ANY;
    static const Netmask ANY_V6;

    // 0.0.0.0/0: covers every IPv4 address.
    constexpr Netmask() : m_network(), m_bits(0) {}
    // A host mask: 32 bits for IPv4, 128 for IPv6.
    explicit Netmask(const IpAddress& address);
    Netmask(const IpAddress& address, uint8_t bits);
    Netmask(const IpAddress& address, const IpAddress& mask);

    const IpAddress& network() const { return m_network; }
    uint64_t bits() const { return m_bits; }
    // The prefix as leading one-bits in an address of the network's version.
    IpAddress mask() const;
    // Same version and equal in the first bits() bits.
    bool covers(const IpAddress& address) const;
    // "10.0.0.0/8", "fe80::/10".
    std::string toString() const;

private:
    constexpr explicit Netmask(IpVersion version) : m_network(version), m_bits(0) {}

    static IpAddress applyPrefix(const IpAddress& address, uint64_t bits);

    IpAddress m_network;
    uint64_t m_bits;
};

// Shorter prefixes first, then by network address.
bool operator<(const Netmask& a, const Netmask& b);

} // namespace net
} // namespace tamrix
