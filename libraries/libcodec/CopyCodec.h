// The identity codec: copies as much input as the output room takes.
#pragma once

#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

class CopyCodec : public Codec {
public:
    CopyCodec();
    ~CopyCodec() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }
};

} // namespace codec
} // namespace tamrix
