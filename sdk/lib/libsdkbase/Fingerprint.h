// The 256-bit similarity code of the spam engine: the value in which text,
// binary and image similarity codes and the structural fingerprint of a
// mail are kept, compared by Hamming distance and sent to the
// classification service. Bit i is bit (i mod 8), counted from the least
// significant, of byte (i div 8); byte 0 comes first in the text form (64
// hexadecimal digits) and in the raw form (32 bytes). The bits must come
// out the same on every installation, so the layout is fixed here and never
// depends on the machine. Reading a text that is not 64 hexadecimal digits
// throws debug::InvalidArgumentException ("wrong number of digits", or the
// number parser's "not a number") or the parser's debug::OutOfRangeException;
// nothing else fails.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tamrix {
namespace sdkbase {

class Fingerprint {
public:
    static constexpr unsigned int BYTES = 32;
    static constexpr unsigned int BITS = BYTES * 8;

    // All 256 bits clear, and all set.
    static const Fingerprint ZERO;
    static const Fingerprint FULL;

    // All bits clear.
    Fingerprint();
    // Exactly 64 hexadecimal digits of either case, byte 0 first.
    explicit Fingerprint(const std::string& text);

    void swap(Fingerprint& other);
    void clear();
    bool empty() const;

    // Set bits, and the bit positions in which the two codes differ.
    unsigned int bits() const;
    unsigned int distance(const Fingerprint& other) const;

    void set(std::uint8_t bit);
    void unset(std::uint8_t bit);
    bool isSet(std::uint8_t bit) const;

    // Byte 0 to 31; the index is not checked.
    std::uint8_t operator[](int index) const { return m_bytes[index]; }
    std::uint8_t& operator[](int index) { return m_bytes[index]; }

    // The image similarity code's marker: bytes 28 to 30 read "EXT" (byte 31
    // is not part of it).
    bool isExtended() const;

    // 64 lower-case hexadecimal digits.
    std::string toString() const;
    // The 32 bytes, zero bytes included.
    std::string binary() const;

    // Byte by byte as unsigned bytes, byte 0 first.
    bool operator<(const Fingerprint& other) const { return m_bytes < other.m_bytes; }
    bool operator==(const Fingerprint& other) const { return m_bytes == other.m_bytes; }
    bool operator!=(const Fingerprint& other) const { return m_bytes != other.m_bytes; }

private:
    std::array<std::uint8_t, BYTES> m_bytes;
};

} // namespace sdkbase
} // namespace tamrix
