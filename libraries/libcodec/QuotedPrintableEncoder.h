// Quoted-printable encoder: "=", control characters and bytes from 0x80 up
// become "=" and two upper-case hex digits, as do a blank before a line end
// or at the end of final input; a soft line break "=" CR LF is written once
// a line has reached 72 columns, never between the CR and LF of a line end.
// Never throws.
#pragma once

#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

class QuotedPrintableEncoder : public Codec {
public:
    QuotedPrintableEncoder();
    ~QuotedPrintableEncoder() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 2; }
    std::size_t minOutputSize() const override { return 3; }

private:
    std::size_t m_column;
};

} // namespace codec
} // namespace tamrix
