// Common base of the percent (URL) encoder and decoder: they work on a
// Source and a Sink; the pointer form of consume wraps its four pointers
// into those and forwards. Failures are those of the derived codecs.
#pragma once

#include "libbase/BitFlags.h"
#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

enum PercentCodecFlags {
    PLUS_FOR_SPACE = 0 // a space is written and read as "+"
};

using PercentCodecFlagSet = base::BitFlags<PercentCodecFlags, 32>;

class PercentCodecBase : public Codec {
public:
    ~PercentCodecBase() override;

    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    virtual bool consume(Source& source, Sink& sink, bool final) = 0;
};

} // namespace codec
} // namespace tamrix
