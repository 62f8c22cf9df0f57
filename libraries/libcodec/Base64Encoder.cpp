#include "libcodec/Base64Encoder.h"

#include "libcodec/CodecTables.h"

namespace tamrix {
namespace codec {

namespace {

const std::size_t LINE_LENGTH = 76;

} // namespace

Base64Encoder::Base64Encoder(Base64FlagSet flags) : m_flags(flags), m_accumulator(0), m_bits(0), m_column(0)
{
}

Base64Encoder::~Base64Encoder() = default;

void Base64Encoder::reset()
{
    m_accumulator = 0;
    m_bits = 0;
    m_column = 0;
}

bool Base64Encoder::consume(const void** input, std::size_t* inputLength, void** output,
                            std::size_t* outputLength, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    unsigned char* out = static_cast<unsigned char*>(*output);
    std::size_t outLength = *outputLength;
    const bool lineBreaks = !(m_flags & NO_LINE_BREAKS);

    // The line break goes in front of the character that would pass the line
    // length, so output never ends in CR LF. Checking before every character
    // (not only before every input byte) keeps the lines right however the
    // output room is cut.
    auto put = [&](char c) {
        if (lineBreaks && m_column == LINE_LENGTH) {
            if (outLength < 2)
                return false;
            *out++ = '\r';
            *out++ = '\n';
            outLength -= 2;
            m_column = 0;
        }
        if (outLength == 0)
            return false;
        *out++ = static_cast<unsigned char>(c);
        --outLength;
        ++m_column;
        return true;
    };

    for (;;) {
        if (m_bits >= 6) {
            if (!put(ENCODE_MAP[(m_accumulator >> (m_bits - 6)) & 63]))
                break;
            m_bits -= 6;
            continue;
        }
        if (inLength == 0 || outLength == 0)
            break;
        m_accumulator = (m_accumulator << 8) | *in++;
        --inLength;
        m_bits += 8;
    }

    if (final && inLength == 0 && m_bits < 6) {
        if (m_bits > 0 && put(ENCODE_MAP[(m_accumulator << (6 - m_bits)) & 63]))
            m_bits = 0;
        while (m_bits == 0 && m_column % 4 != 0 && put('='))
            ;
    }

    *input = in;
    *inputLength = inLength;
    *output = out;
    *outputLength = outLength;
    return inLength == 0 && m_bits == 0 && m_column % 4 == 0;
}

} // namespace codec
} // namespace tamrix
