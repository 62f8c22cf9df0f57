/*
 * Wraps the caller's four pointers in a Source and a Sink that point at them, so the derived
 * consume moves the caller's cursors directly.
 */
#include "libcodec/PercentCodecBase.h"

namespace tamrix {
namespace codec {

PercentCodecBase::~PercentCodecBase() = default;

bool PercentCodecBase::consume(const void** input, std::size_t* inputLength, void** output,
                               std::size_t* outputLength, bool final)
{
    Source source = {input, inputLength};
    Sink sink = {output, outputLength};
    return consume(source, sink, final);
}

} // namespace codec
} // namespace tamrix
