// Hexadecimal decoder: pairs of digits of either case, white space allowed
// between pairs but never inside one. A bad pair, or a lone digit left at
// the end of final input, throws InvalidCodecInput "Invalid hex encoded
// data"; the cursors stop in front of the offending pair.
#pragma once

#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

class HexDecoder : public Codec {
public:
    HexDecoder();
    ~HexDecoder() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 2; }
    std::size_t minOutputSize() const override { return 1; }
};

} // namespace codec
} // namespace tamrix
