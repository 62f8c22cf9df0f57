// Percent encoder: every byte of the escape set becomes "%" and two
// upper-case hex digits, everything else passes unchanged (a space becomes
// "+" with PLUS_FOR_SPACE). The default set is the reserved characters of
// RFC 3986; a set given to the constructor replaces it entirely. Never
// throws.
#pragma once

#include "libcodec/PercentCodecBase.h"

#include <bitset>
#include <string>

namespace tamrix {
namespace codec {

class PercentEncoder : public PercentCodecBase {
public:
    explicit PercentEncoder(PercentCodecFlagSet flags = PercentCodecFlagSet());
    PercentEncoder(const std::string& escapeSet, PercentCodecFlagSet flags);
    ~PercentEncoder() override;

    void reset() override;
    using PercentCodecBase::consume;
    // True when all input is consumed and no digit is pending.
    bool consume(Source& source, Sink& sink, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }

private:
    std::bitset<256> m_escape;
    PercentCodecFlagSet m_flags;
    // 0: no escape pending; 1: both digits pending; 2: the second pending.
    int m_state;
    char m_digits[2];
};

} // namespace codec
} // namespace tamrix
