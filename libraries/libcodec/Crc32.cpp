/*
 * Computes CRC-32 a byte at a time from a 256-entry table built at compile time. Both consume
 * overloads update the one register, and finish reads its inverted value without changing it.
 */
#include "libcodec/Crc32.h"

#include <array>

namespace tamrix {
namespace codec {

namespace {

constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> CRCTAB = makeTable();

} // namespace

Crc32::Crc32() : m_register(0xFFFFFFFFu)
{
}

Crc32::~Crc32() = default;

void Crc32::reset()
{
    m_register = 0xFFFFFFFFu;
}

void Crc32::consume(const void* data, std::size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    std::uint32_t reg = m_register;
    for (std::size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ CRCTAB[(reg ^ bytes[i]) & 0xFF];
    m_register = reg;
}

void Crc32::consume(std::uint8_t byte)
{
    m_register = (m_register >> 8) ^ CRCTAB[(m_register ^ byte) & 0xFF];
}

std::size_t Crc32::finish(void* output, std::size_t outputSize)
{
    if (outputSize < 4)
        return 0;
    const std::uint32_t value = getValue();
    unsigned char* out = static_cast<unsigned char*>(output);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    return 4;
}

} // namespace codec
} // namespace tamrix
