// The similarity code of the bytes that carry content: a mask lets through
// the byte values that are hashed (TEXT_MASK for text: letters, digits and
// the upper half but 0xA0 and 0xFF; BINARY_MASK for binary data: all but
// 0x00 and 0xFF), so that texts differing only in blanks, line breaks and
// punctuation get one code. Skipped bytes do not enter the window, so
// trigrams span over them. A finished code never reads as an extended image
// code: when its bytes 28 to 30 happen to be "EXT", bit 224 is cleared.
// Nothing here fails.
#pragma once

#include "libbase/BitFlags.h"
#include "libsimcode/Nilsimsa.h"

#include <cstdint>

namespace tamrix {
namespace simcode {

// One bit per byte value; set: the byte is hashed.
using ByteMask = base::BitFlags<std::uint8_t, 256>;

extern const ByteMask TEXT_MASK;
extern const ByteMask BINARY_MASK;

class BinarySimcodeCalculator {
public:
    explicit BinarySimcodeCalculator(const ByteMask& mask);

    void consume(const void* data, unsigned long size)
    {
        const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
        for (unsigned long i = 0; i < size; ++i)
            if (m_mask.isSet(bytes[i]))
                m_nilsimsa.feed(bytes[i]);
    }

    // The bytes the mask let through.
    unsigned long consumedChars() const { return static_cast<unsigned long>(m_nilsimsa.inputSize()); }
    const Nilsimsa& nilsimsa() const { return m_nilsimsa; }
    sdkbase::Fingerprint finish() const;

private:
    const ByteMask m_mask;
    Nilsimsa m_nilsimsa;
};

} // namespace simcode
} // namespace tamrix
