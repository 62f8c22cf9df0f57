/*
 * Passes bytes through unchanged, moving as many as both the input and the output room allow, so a
 * single call may leave input for the next.
 */
#include "libcodec/CopyCodec.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace codec {

CopyCodec::CopyCodec() = default;

CopyCodec::~CopyCodec() = default;

void CopyCodec::reset()
{
}

bool CopyCodec::consume(const void** input, std::size_t* inputLength, void** output,
                        std::size_t* outputLength, bool)
{
    const std::size_t n = std::min(*inputLength, *outputLength);
    if (n > 0) {
        std::memcpy(*output, *input, n);
        *input = static_cast<const unsigned char*>(*input) + n;
        *output = static_cast<unsigned char*>(*output) + n;
        *inputLength -= n;
        *outputLength -= n;
    }
    // The output room can run out first: with 10 bytes in and 4 of room, 6 remain and the result
    // is false.
    return *inputLength == 0;
}

} // namespace codec
} // namespace tamrix
