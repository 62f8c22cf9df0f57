/*
 * Works on masks byte by byte. prefixByte gives the mask byte at any position for a prefix length,
 * and clearing, mask building, validation and coverage all loop through it. The mask-taking
 * constructor counts a prefix from the mask, then rejects the mask unless it equals the mask
 * rebuilt from that count.
 */
#include "libnet/Netmask.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace net {

const Netmask Netmask::ANY;
const Netmask Netmask::ANY_V6(IPV6);

namespace {

// The high-bit mask of byte `index` under a prefix of `bits` bits.
unsigned char prefixByte(std::size_t index, uint64_t bits)
{
    const uint64_t start = uint64_t(index) * 8;
    if (bits >= start + 8)
        return 0xFF;
    if (bits <= start)
        return 0x00;
    // Only the byte that the prefix ends inside gets a partial mask: byte 1 under 12 bits has
    // start 8, keeps 4 bits, and gives 0xFF << 4 = 0xF0.
    return static_cast<unsigned char>(0xFF << (8 - (bits - start)));
}

} // namespace

IpAddress Netmask::applyPrefix(const IpAddress& address, uint64_t bits)
{
    IpAddress result(address);
    // All 16 stored bytes are masked whatever the version; a prefix past the address length yields
    // 0xFF throughout, so the address stays whole.
    for (std::size_t i = 0; i < 16; ++i)
        result.m_bytes[i] &= prefixByte(i, bits);
    return result;
}

Netmask::Netmask(const IpAddress& address)
    : m_network(address), m_bits(address.version() == IPV4 ? 32 : 128)
{
}

Netmask::Netmask(const IpAddress& address, uint8_t bits)
    : m_network(applyPrefix(address, bits)), m_bits(bits)
{
}

Netmask::Netmask(const IpAddress& address, const IpAddress& mask) : m_network(), m_bits(0)
{
    if (address.version() != mask.version())
        throw debug::InvalidArgumentException("IP version mismatch", __FILE__, __LINE__);
    const unsigned char* bytes = mask.data();
    std::size_t full = 0;
    while (full < mask.size() && bytes[full] == 0xFF)
        ++full;
    unsigned int prefix = unsigned(full) * 8;
    if (full < mask.size()) {
        // byte &= byte - 1 clears the lowest set bit, so the loop runs once per one-bit.
        for (unsigned char byte = bytes[full]; byte != 0; byte &= byte - 1)
            ++prefix;
    }
    // One-bits must run contiguously from the top: the mask must equal the
    // mask of the prefix just counted.
    for (std::size_t i = 0; i < mask.size(); ++i) {
        if (bytes[i] != prefixByte(i, prefix))
            throw debug::InvalidArgumentException("Invalid netmask", __FILE__, __LINE__);
    }
    m_network = applyPrefix(address, prefix);
    m_bits = prefix;
}

IpAddress Netmask::mask() const
{
    IpAddress result(m_network.version());
    const std::size_t size = result.size();
    for (std::size_t i = 0; i < size; ++i)
        result.m_bytes[i] = prefixByte(i, m_bits);
    return result;
}

bool Netmask::covers(const IpAddress& address) const
{
    if (address.version() != m_network.version())
        return false;
    const std::size_t size = m_network.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char select = prefixByte(i, m_bits);
        if ((address.data()[i] & select) != (m_network.data()[i] & select))
            return false;
    }
    return true;
}

std::string Netmask::toString() const
{
    return m_network.toString() + "/" + base::itostr<uint64_t>(m_bits, 10, 0);
}

bool operator<(const Netmask& a, const Netmask& b)
{
    // Orders by prefix length first, so every /8 sorts before any /16.
    if (a.bits() != b.bits())
        return a.bits() < b.bits();
    return a.network() < b.network();
}

} // namespace net
} // namespace tamrix
