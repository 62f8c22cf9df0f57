// Quoted-printable decoder: "=" and two hex digits of either case give one
// byte; "=", up to MAX_SOFT_BREAK_BLANKS blanks or tabs and LF or CR LF is a
// soft line break, as is "=" with only such blanks at the end of final input.
// Any other "=" (a bad digit, "=" and one byte at the end of final input,
// blanks not followed by a line end) throws InvalidCodecInput "Invalid quoted
// printable encoded data" in STRICT mode (cursors stopped in front of it) and
// passes through unchanged in LENIENT mode, the bytes after it included.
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
    // Blanks beyond this after an "=" make it no soft line break.
    static constexpr std::size_t MAX_SOFT_BREAK_BLANKS = 76;

    // Room for the longest soft line break.
    std::size_t minInputSize() const override { return MAX_SOFT_BREAK_BLANKS + 3; }
    std::size_t minOutputSize() const override { return 1; }

private:
    QuotedPrintableMode m_mode;
};

} // namespace codec
} // namespace tamrix
