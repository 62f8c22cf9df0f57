// Quoted-printable decoder: "=" and two hex digits of either case give one
// byte, "=" LF and "=" CR LF are soft line breaks, and a lone "=" at the end
// of final input is dropped. Any other "=" throws InvalidCodecInput
// "Invalid quoted printable encoded data" in STRICT mode (cursors stopped in
// front of it) and passes through unchanged in LENIENT mode.
#pragma once

#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

enum QuotedPrintableMode { STRICT = 0, LENIENT = 1 };

class QuotedPrintableDecoder : public Codec {
public:
    explicit QuotedPrintableDecoder(QuotedPrintableMode mode);
    ~QuotedPrintableDecoder() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 3; }
    std::size_t minOutputSize() const override { return 1; }

private:
    QuotedPrintableMode m_mode;
};

} // namespace codec
} // namespace tamrix
