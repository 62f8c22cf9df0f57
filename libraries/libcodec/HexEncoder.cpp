/*
 * Writes each input byte as two lower-case hex digits, high nibble first, and stops when fewer
 * than two bytes of output room are left.
 */
#include "libcodec/HexEncoder.h"

#include "libcodec/CodecTables.h"

namespace tamrix {
namespace codec {

HexEncoder::HexEncoder() = default;

HexEncoder::~HexEncoder() = default;

void HexEncoder::reset()
{
}

bool HexEncoder::consume(const void** input, std::size_t* inputLength, void** output,
                         std::size_t* outputLength, bool)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    char* out = static_cast<char*>(*output);
    std::size_t outLength = *outputLength;
    // A byte is taken only when both its digits fit: with 5 bytes of room, two input bytes are
    // encoded and one byte of room stays unused.
    while (inLength > 0 && outLength >= 2) {
        *out++ = HEX_DIGITS[*in >> 4];
        *out++ = HEX_DIGITS[*in & 15];
        ++in;
        --inLength;
        outLength -= 2;
    }
    *input = in;
    *inputLength = inLength;
    *output = out;
    *outputLength = outLength;
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
