/*
 * Turns pairs of hex digits into bytes and skips white space in front of a pair. It keeps no state
 * between calls: a lone last digit stays unconsumed, so the caller offers it again in front of the
 * next input.
 */
#include "libcodec/HexDecoder.h"

#include "libcodec/CodecTables.h"
#include "libcodec/InvalidCodecInput.h"

#include <cctype>

namespace tamrix {
namespace codec {

HexDecoder::HexDecoder() = default;

HexDecoder::~HexDecoder() = default;

void HexDecoder::reset()
{
}

bool HexDecoder::consume(const void** input, std::size_t* inputLength, void** output,
                         std::size_t* outputLength, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    unsigned char* out = static_cast<unsigned char*>(*output);
    std::size_t outLength = *outputLength;
    // Writes the local cursors back. It runs before each throw too, so the caller's cursors stop
    // at the pair that failed.
    auto store = [&]() {
        *input = in;
        *inputLength = inLength;
        *output = out;
        *outputLength = outLength;
    };

    while (outLength > 0 && inLength > 0) {
        if (std::isspace(in[0])) {
            ++in;
            --inLength;
            continue;
        }
        // One digit cannot make a byte yet; it is left for the next call or for the final check
        // below.
        if (inLength == 1)
            break;
        if (!std::isxdigit(in[0]) || !std::isxdigit(in[1])) {
            store();
            throw InvalidCodecInput("Invalid hex encoded data", __FILE__, __LINE__);
        }
        *out++ = static_cast<unsigned char>(hexValue(in[0]) * 16 + hexValue(in[1]));
        --outLength;
        in += 2;
        inLength -= 2;
    }
    store();
    // A lone white-space character left for lack of output room is no error.
    if (final && inLength == 1 && !std::isspace(in[0]))
        throw InvalidCodecInput("Invalid hex encoded data", __FILE__, __LINE__);
    // With "4a 3" and final not set, one byte is produced, "3" remains and the result is false.
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
