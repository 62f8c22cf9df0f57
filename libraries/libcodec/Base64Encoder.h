// RFC 4648 Base64 encoder: every group completed with "=" to 4 characters at
// the end of final input, lines of 76 characters separated by CR LF (never
// a trailing CR LF) unless NO_LINE_BREAKS is set. Never throws.
#pragma once

#include "libcodec/Base64Flags.h"
#include "libcodec/Codec.h"

#include <cstdint>

namespace tamrix {
namespace codec {

class Base64Encoder : public Codec {
public:
    explicit Base64Encoder(Base64FlagSet flags = Base64FlagSet());
    ~Base64Encoder() override;

    void reset() override;
    // True when all input is consumed, no bits are pending and the line
    // holds whole groups.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 2; }

private:
    Base64FlagSet m_flags;
    std::uint32_t m_accumulator;
    unsigned int m_bits;
    std::size_t m_column;
};

} // namespace codec
} // namespace tamrix
