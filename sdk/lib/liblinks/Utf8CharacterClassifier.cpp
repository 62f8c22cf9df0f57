/*
 * feed builds a code point byte by byte. Enumeration and substitution trust it only once m_pending
 * is 0, so a lead byte alone never counts as a look-alike or as the enumeration letter.
 */
#include "liblinks/Utf8CharacterClassifier.h"

#include <map>
#include <set>

namespace tamrix {
namespace links {

namespace {

const std::set<std::uint32_t> UTF8_ENUMERATORS = {0x0418, 0x0438};

const std::map<std::uint32_t, unsigned char> UTF8_SUBSTITUTIONS = {
    {0x041E, '0'}, {0x043E, '0'}, {0x0417, '3'}, {0x0437, '3'},
    {0x0427, '4'}, {0x0447, '4'}, {0x0411, '6'}, {0x0431, '6'},
};

} // namespace

Utf8CharacterClassifier::Utf8CharacterClassifier() : m_codePoint(0), m_pending(0) {}

Utf8CharacterClassifier::~Utf8CharacterClassifier() = default;

void Utf8CharacterClassifier::feed(unsigned char byte)
{
    // Lead bytes from 0xC0 up to 0xFD, including the five- and six-byte forms, each set the count
    // of continuation bytes. Each keeps only the payload bits that its mask leaves.
    if (byte >= 0xFC && byte <= 0xFD) {
        m_pending = 5;
        m_codePoint = byte & 0x01;
    } else if (byte >= 0xF8 && byte <= 0xFB) {
        m_pending = 4;
        m_codePoint = byte & 0x03;
    } else if (byte >= 0xF0 && byte <= 0xF7) {
        m_pending = 3;
        m_codePoint = byte & 0x07;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        m_pending = 2;
        m_codePoint = byte & 0x0F;
    } else if (byte >= 0xC0 && byte <= 0xDF) {
        m_pending = 1;
        m_codePoint = byte & 0x1F;
    } else if (byte >= 0x80 && byte <= 0xBF) {
        if (m_pending > 0) {
            --m_pending;
            // Appends six bits: lead 0xC5 then 0x81 gives (0x05 << 6) | 0x01 = 0x141.
            m_codePoint = (m_codePoint << 6) | (byte & 0x3F);
        } else {
            m_codePoint = 0;
            m_pending = 0;
        }
    } else {
        // ASCII bytes, and also 0xFE and 0xFF, stand as their own code point.
        m_codePoint = byte;
        m_pending = 0;
    }
}

bool Utf8CharacterClassifier::isEnumeration() const
{
    return m_pending == 0 && UTF8_ENUMERATORS.count(m_codePoint) > 0;
}

bool Utf8CharacterClassifier::isObfuscation() const
{
    return m_codePoint == 0 || m_pending > 0;
}

void Utf8CharacterClassifier::substitute(unsigned char& byte) const
{
    if (m_pending != 0)
        return;
    const auto found = UTF8_SUBSTITUTIONS.find(m_codePoint);
    if (found != UTF8_SUBSTITUTIONS.end())
        byte = found->second;
}

} // namespace links
} // namespace tamrix
