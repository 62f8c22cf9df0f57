/*
 * Builds, prints and compares IP addresses held as a version plus 16 network-order bytes. Every
 * constructor zeroes all 16 bytes first, so an IPv4 value keeps bytes 4 to 15 at zero. The
 * comparisons rely on this, because they always memcmp all 16 bytes. Text containing ":" goes to
 * parseV6 and all other text to parseV4.
 */
#include "libnet/IpAddress.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"
#include "libdebug/Exception.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tamrix {
namespace net {

const IpAddress IpAddress::ANY(IPV4);
const IpAddress IpAddress::LOCALHOST(uint32_t(0x7F000001));
const IpAddress IpAddress::BROADCAST(uint32_t(0xFFFFFFFF));
const IpAddress IpAddress::ANY_V6(IPV6);
// With fill 0 and last byte 1 this is ::1; BROADCAST_V6 below has every byte set to 0xFF.
const IpAddress IpAddress::LOCALHOST_V6(IPV6, 0x00, 0x01);
const IpAddress IpAddress::BROADCAST_V6(IPV6, 0xFF, 0xFF);

IpAddress::IpAddress(const void* bytes, std::size_t length) : m_version(IPV4), m_bytes{}
{
    if (length == 4)
        m_version = IPV4;
    else if (length == 16)
        m_version = IPV6;
    else
        throw debug::InvalidArgumentException("invalid ip address size", __FILE__, __LINE__);
    // Only length bytes are copied, so an IPv4 address keeps the zeros from m_bytes{} in its tail.
    std::memcpy(m_bytes, bytes, length);
}

IpAddress::IpAddress(const std::string& text) : m_version(IPV4), m_bytes{}
{
    if (text.find(':') != std::string::npos)
        parseV6(text);
    else
        parseV4(text);
}

IpAddress::IpAddress(const char* text) : IpAddress(std::string(text)) {}

void IpAddress::parseV4(const std::string& text)
{
    std::vector<std::string> pieces;
    base::splitString(text, pieces, ".", base::BitFlags<base::SplitStringOptions, 32>());
    // Exactly four dot-separated pieces are required, so "10.0.0" and "1.2.3.4.5" throw.
    if (pieces.size() != 4)
        throw debug::InvalidArgumentException("Invalid IP address", __FILE__, __LINE__);
    for (std::size_t i = 0; i < 4; ++i) {
        try {
            // Any conversion error is rethrown as the same "Invalid IP address".
            m_bytes[i] = base::strtoi<unsigned char>(pieces[i], 10);
        } catch (const debug::Exception&) {
            throw debug::InvalidArgumentException("Invalid IP address", __FILE__, __LINE__);
        }
    }
    m_version = IPV4;
}

void IpAddress::parseV6(const std::string& text)
{
    std::vector<std::string> pieces;
    base::splitString(text, pieces, ":", base::BitFlags<base::SplitStringOptions, 32>());
    // A leading or trailing "::" leaves one empty piece too many at its end.
    if (!pieces.empty() && pieces.front().empty())
        pieces.erase(pieces.begin());
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    if (pieces.empty())
        throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);

    // Groups before the "::" go to head and groups after it go to tail. The tail is later
    // right-aligned, so "fe80::1" puts fe 80 in bytes 0-1 and 00 01 in bytes 14-15, with zeros
    // between.
    std::vector<unsigned char> head;
    std::vector<unsigned char> tail;
    bool gap = false;
    for (const std::string& piece : pieces) {
        if (piece.empty()) {
            // A second empty piece means a second "::", which is rejected.
            if (gap)
                throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);
            gap = true;
            continue;
        }
        unsigned short group = 0;
        try {
            group = base::strtoi<unsigned short>(piece, 16);
        } catch (const debug::Exception&) {
            throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);
        }
        std::vector<unsigned char>& part = gap ? tail : head;
        part.push_back(static_cast<unsigned char>(group >> 8));
        part.push_back(static_cast<unsigned char>(group));
        // This is checked after each group, so a ninth group throws as soon as it is read.
        if (head.size() + tail.size() > 16)
            throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);
    }
    // Without "::", all eight groups must be present.
    if (!gap && head.size() != 16)
        throw debug::InvalidArgumentException("Invalid IP6 address", __FILE__, __LINE__);

    m_version = IPV6;
    std::copy(head.begin(), head.end(), m_bytes);
    std::copy(tail.begin(), tail.end(), m_bytes + 16 - tail.size());
}

void IpAddress::swap(IpAddress& other)
{
    std::swap(m_version, other.m_version);
    std::swap(m_bytes, other.m_bytes);
}

uint32_t IpAddress::toInt() const
{
    if (m_version != IPV4)
        throw debug::InvalidArgumentException("Not an IP4 address", __FILE__, __LINE__);
    return uint32_t(m_bytes[0]) << 24 | uint32_t(m_bytes[1]) << 16 | uint32_t(m_bytes[2]) << 8 |
           uint32_t(m_bytes[3]);
}

std::string IpAddress::toString() const
{
    std::string text;
    if (m_version == IPV4) {
        for (std::size_t i = 0; i < 4; ++i) {
            if (i > 0)
                text += '.';
            text += base::itostr<unsigned int>(m_bytes[i], 10, 0);
        }
        return text;
    }

    unsigned int groups[8];
    for (std::size_t i = 0; i < 8; ++i)
        groups[i] = unsigned(m_bytes[2 * i]) << 8 | m_bytes[2 * i + 1];

    // The first of the longest runs of zero groups is compressed, even a run
    // of one group.
    std::size_t bestStart = 8;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < 8;) {
        if (groups[i] != 0) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < 8 && groups[end] == 0)
            ++end;
        if (end - i > bestLength) {
            bestStart = i;
            bestLength = end - i;
        }
        i = end;
    }

    // Take 2001:db8:0:0:0:0:0:1, whose zero run starts at group 2 with length 5. The loop prints
    // "2001:db8", writes "::" and jumps i to 6, then prints group 7 with no extra colon, giving
    // "2001:db8::1". An all-zero address prints as "::".
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += "::";
            i += bestLength - 1;
            continue;
        }
        // No colon is written before the first group or right after "::", since "::" already ends
        // in one.
        if (!text.empty() && i != bestStart + bestLength)
            text += ':';
        text += base::itostr<unsigned int>(groups[i], 16, 0);
    }
    return text;
}

std::string IpAddress::toHexString() const
{
    std::string text;
    // Each of the size() bytes is written in base 16 with width 2 and no separators, giving 8
    // digits for IPv4 and 32 for IPv6.
    for (std::size_t i = 0; i < size(); ++i)
        text += base::itostr<unsigned int>(m_bytes[i], 16, 2);
    return text;
}

bool operator==(const IpAddress& a, const IpAddress& b)
{
    return a.version() == b.version() && std::memcmp(a.data(), b.data(), 16) == 0;
}

bool operator!=(const IpAddress& a, const IpAddress& b)
{
    return !(a == b);
}

bool operator<(const IpAddress& a, const IpAddress& b)
{
    // IPV4 is 1 and IPV6 is 2, so every IPv4 address orders first.
    if (a.version() != b.version())
        return a.version() < b.version();
    return std::memcmp(a.data(), b.data(), 16) < 0;
}

} // namespace net
} // namespace tamrix
