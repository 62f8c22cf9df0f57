// Percent decoder: "%" and two hex digits of either case give one byte,
// "+" gives a space with PLUS_FOR_SPACE, everything else passes unchanged.
// A bad escape digit throws InvalidCodecInput "Invalid hex encoded data"
// (the digit is consumed); an escape still open at the end of final input
// throws "Premature EOF".
#pragma once

#include "libcodec/PercentCodecBase.h"

namespace tamrix {
namespace codec {

class PercentDecoder : public PercentCodecBase {
public:
    explicit PercentDecoder(PercentCodecFlagSet flags = PercentCodecFlagSet());
    ~PercentDecoder() override;

    void reset() override;
    using PercentCodecBase::consume;
    // True when all input is consumed and no escape is open.
    bool consume(Source& source, Sink& sink, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }

private:
    PercentCodecFlagSet m_flags;
    // 0: plain text; 1: after "%"; 2: after the first digit.
    int m_state;
    int m_high;
};

} // namespace codec
} // namespace tamrix
