// Base64 decoder. "=" drops the pending bits, so concatenated encodings
// decode back to back; CR and LF are always skipped, other white space with
// IGNORE_WHITESPACE, any other stray character with IGNORE_INVALID. A stray
// character otherwise throws InvalidCodecInput "Invalid base64 encoded data"
// with the cursors stopped in front of it. Truncated input is not reported.
#pragma once

#include "libcodec/Base64Flags.h"
#include "libcodec/Codec.h"

#include <cstdint>

namespace tamrix {
namespace codec {

class Base64Decoder : public Codec {
public:
    explicit Base64Decoder(Base64FlagSet flags = Base64FlagSet());
    ~Base64Decoder() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }

private:
    Base64FlagSet m_flags;
    std::uint32_t m_accumulator;
    unsigned int m_bits;
};

} // namespace codec
} // namespace tamrix
