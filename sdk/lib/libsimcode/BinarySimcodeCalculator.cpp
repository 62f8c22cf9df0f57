/*
 * Builds the two byte masks once, at static initialisation, and turns the bytes a mask lets
 * through into a Nilsimsa code. consume skips masked bytes before they reach the accumulator.
 * finish copies the accumulated code, so it can be called more than once.
 */
#include "libsimcode/BinarySimcodeCalculator.h"

namespace tamrix {
namespace simcode {

namespace {

ByteMask textMask()
{
    ByteMask mask;
    for (int c = 0; c < 256; ++c) {
        const bool ascii = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (ascii || (c >= 0x80 && c <= 0x9F) || (c >= 0xA1 && c <= 0xFE))
            mask.set(static_cast<std::uint8_t>(c));
    }
    return mask;
}

ByteMask binaryMask()
{
    ByteMask mask;
    for (int c = 0x01; c <= 0xFE; ++c)
        mask.set(static_cast<std::uint8_t>(c));
    return mask;
}

// The first bit of byte 28, the first byte of the image code's marker.
const std::uint8_t EXTENDED_MARKER_BIT = 224;

} // namespace

const ByteMask TEXT_MASK = textMask();
const ByteMask BINARY_MASK = binaryMask();

BinarySimcodeCalculator::BinarySimcodeCalculator(const ByteMask& mask) : m_mask(mask) {}

sdkbase::Fingerprint BinarySimcodeCalculator::finish() const
{
    sdkbase::Fingerprint code = m_nilsimsa.simcode();
    // Only a code that reads as extended is changed; any other code is returned as Nilsimsa made
    // it.
    if (code.isExtended())
        code.unset(EXTENDED_MARKER_BIT);
    return code;
}

} // namespace simcode
} // namespace tamrix
