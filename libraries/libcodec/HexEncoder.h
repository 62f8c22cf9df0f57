// Hexadecimal encoder: two lower-case digits per byte. Never throws.
#pragma once

#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

class HexEncoder : public Codec {
public:
    HexEncoder();
    ~HexEncoder() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 2; }
};

} // namespace codec
} // namespace tamrix
