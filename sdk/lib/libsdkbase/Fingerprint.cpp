/*
 * Holds a fixed-size bit set of BYTES bytes that is parsed from and printed as two hex digits per
 * byte, and compared by counting set bits and differing bits. A default-constructed value, like
 * ZERO, has every byte zero, and FULL has every byte 0xff. Bit k lives in byte k/8 at weight
 * 1<<(k%8), so set, unset and isSet all address the same bit.
 */
#include "libsdkbase/Fingerprint.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace sdkbase {

const Fingerprint Fingerprint::ZERO;
const Fingerprint Fingerprint::FULL(
    "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff");

Fingerprint::Fingerprint()
{
    m_bytes.fill(0);
}

Fingerprint::Fingerprint(const std::string& text)
{
    // The text must have exactly two digits per byte. FULL's 64 digits are parsed at static
    // initialisation, so any BYTES other than 32 would throw there.
    if (text.size() != 2 * BYTES)
        throw debug::InvalidArgumentException("wrong number of digits", __FILE__, __LINE__);
    for (unsigned int k = 0; k < BYTES; ++k)
        m_bytes[k] = base::strtoi<unsigned char>(text.substr(2 * k, 2), 16);
}

void Fingerprint::swap(Fingerprint& other)
{
    m_bytes.swap(other.m_bytes);
}

void Fingerprint::clear()
{
    m_bytes.fill(0);
}

bool Fingerprint::empty() const
{
    for (const std::uint8_t byte : m_bytes)
        if (byte != 0)
            return false;
    return true;
}

unsigned int Fingerprint::bits() const
{
    unsigned int count = 0;
    for (const std::uint8_t byte : m_bytes)
        count += static_cast<unsigned int>(__builtin_popcount(byte));
    return count;
}

unsigned int Fingerprint::distance(const Fingerprint& other) const
{
    unsigned int count = 0;
    for (unsigned int k = 0; k < BYTES; ++k)
        count += static_cast<unsigned int>(__builtin_popcount(m_bytes[k] ^ other.m_bytes[k]));
    return count;
}

void Fingerprint::set(std::uint8_t bit)
{
    // For example, bit 13 goes to byte 1 with mask 0x20.
    m_bytes[bit / 8] = static_cast<std::uint8_t>(m_bytes[bit / 8] | (1u << (bit % 8)));
}

void Fingerprint::unset(std::uint8_t bit)
{
    m_bytes[bit / 8] = static_cast<std::uint8_t>(m_bytes[bit / 8] & ~(1u << (bit % 8)));
}

bool Fingerprint::isSet(std::uint8_t bit) const
{
    return (m_bytes[bit / 8] >> (bit % 8)) & 1u;
}

bool Fingerprint::isExtended() const
{
    return m_bytes[28] == 'E' && m_bytes[29] == 'X' && m_bytes[30] == 'T';
}

std::string Fingerprint::toString() const
{
    std::string text;
    text.reserve(2 * BYTES);
    for (const std::uint8_t byte : m_bytes)
        text += base::itostr<unsigned int>(byte, 16, 2);
    return text;
}

std::string Fingerprint::binary() const
{
    return std::string(m_bytes.begin(), m_bytes.end());
}

} // namespace sdkbase
} // namespace tamrix
