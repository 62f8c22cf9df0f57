#include "libcodec/Codec.h"

#include <algorithm>

namespace tamrix {
namespace codec {

Codec::~Codec() = default;

// Appends one chunk of room per pass, at least the codec's minimum output size, and counts what
// the codec wrote from the room it left unused. The loop ends only when the codec reports done
// with no input left.
std::string convert(Codec& codec, const std::string& input, std::size_t sizeHint)
{
    const std::size_t chunk = std::max(codec.minOutputSize(), sizeHint);
    std::string output;
    std::size_t produced = 0;
    const void* in = input.data();
    std::size_t inLength = input.size();
    for (;;) {
        output.resize(produced + chunk);
        void* out = &output[produced];
        std::size_t outLength = chunk;
        const bool done = codec.consume(&in, &inLength, &out, &outLength, true);
        produced += chunk - outLength;
        if (done && inLength == 0)
            break;
    }
    // Drops the unused tail of the last chunk.
    output.resize(produced);
    return output;
}

} // namespace codec
} // namespace tamrix
