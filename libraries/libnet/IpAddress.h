// An IPv4 or IPv6 address as a plain value: version plus 16 bytes in network
// order (IPv4 uses the first 4, the rest stay zero). Built from a version, a
// 32-bit number, raw bytes or text; printed as dotted decimal or as
// compressed lower-case IPv6 text, or as hex digits. Bad input throws
// debug::InvalidArgumentException ("Invalid IP address", "Invalid IP6
// address", "invalid ip address size", "Not an IP4 address").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tamrix {
namespace net {

enum IpVersion : int32_t { IPV4 = 1, IPV6 = 2 };

class IpAddress {
public:
    static const IpAddress ANY;
    static const IpAddress LOCALHOST;
    static const IpAddress BROADCAST;
    static const IpAddress ANY_V6;
    static const IpAddress LOCALHOST_V6;
    static const IpAddress BROADCAST_V6;

    // The constructors without text are constexpr so that the constants
    // above (and constants of other modules built from them) are set before
    // any dynamic initialisation runs.
    constexpr IpAddress() : m_version(IPV4), m_bytes{} {}
    constexpr explicit IpAddress(IpVersion version) : m_version(version), m_bytes{} {}
    // The most significant byte of value becomes the first byte.
    constexpr explicit IpAddress(uint32_t value) : m_version(IPV4), m_bytes{}
    {
        m_bytes[0] = static_cast<unsigned char>(value >> 24);
        m_bytes[1] = static_cast<unsigned char>(value >> 16);
        m_bytes[2] = static_cast<unsigned char>(value >> 8);
        m_bytes[3] = static_cast<unsigned char>(value);
    }
    // Network-order bytes; length 4 gives IPv4, 16 gives IPv6.
    IpAddress(const void* bytes, std::size_t length);
    explicit IpAddress(const std::string& text);
    explicit IpAddress(const char* text);

    void swap(IpAddress& other);

    IpVersion version() const { return m_version; }
    std::size_t size() const { return m_version == IPV4 ? 4 : 16; }
    const unsigned char* data() const { return m_bytes; }

    uint32_t toInt() const;
    std::string toString() const;
    std::string toHexString() const;

private:
    // Every byte set to fill, then the last one to last: the constants.
    constexpr IpAddress(IpVersion version, unsigned char fill, unsigned char last)
        : m_version(version), m_bytes{}
    {
        for (unsigned char& byte : m_bytes)
            byte = fill;
        m_bytes[15] = last;
    }

    // Clears the host bits of a network in place.
    friend class Netmask;

    void parseV4(const std::string& text);
    void parseV6(const std::string& text);

    IpVersion m_version;
    unsigned char m_bytes[16];
};

bool operator==(const IpAddress& a, const IpAddress& b);
bool operator!=(const IpAddress& a, const IpAddress& b);
// All IPv4 before all IPv6, then the bytes as unsigned values.
bool operator<(const IpAddress& a, const IpAddress& b);

} // namespace net
} // namespace tamrix
