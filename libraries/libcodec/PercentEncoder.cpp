/*
 * Percent-encodes the bytes found in a 256-bit escape set built from the constructor's string. An
 * escape's two digits are kept in m_digits, and m_state counts them out. If the output buffer
 * fills in the middle of an escape, the next call writes the rest before reading new input. final
 * is ignored because the output for a byte depends on that byte alone.
 */
#include "libcodec/PercentEncoder.h"

#include "libcodec/CodecTables.h"

namespace tamrix {
namespace codec {

PercentEncoder::PercentEncoder(PercentCodecFlagSet flags) : PercentEncoder(RESERVED_LITERALS, flags)
{
}

PercentEncoder::PercentEncoder(const std::string& escapeSet, PercentCodecFlagSet flags)
    : m_flags(flags), m_state(0), m_digits{0, 0}
{
    for (char c : escapeSet)
        m_escape.set(static_cast<unsigned char>(c));
}

PercentEncoder::~PercentEncoder() = default;

void PercentEncoder::reset()
{
    m_state = 0;
    m_digits[0] = m_digits[1] = 0;
}

bool PercentEncoder::consume(Source& source, Sink& sink, bool)
{
    const unsigned char* in = static_cast<const unsigned char*>(*source.data);
    std::size_t inLength = *source.length;
    unsigned char* out = static_cast<unsigned char*>(*sink.data);
    std::size_t outLength = *sink.length;

    while (outLength > 0) {
        // State 1 writes m_digits[0] and moves to state 2; state 2 writes m_digits[1] and returns
        // to state 0.
        if (m_state != 0) {
            *out++ = static_cast<unsigned char>(m_digits[m_state - 1]);
            m_state = m_state == 1 ? 2 : 0;
        } else if (inLength > 0) {
            const unsigned char c = *in++;
            --inLength;
            if (c == ' ' && (m_flags & PLUS_FOR_SPACE)) {
                *out++ = '+';
            } else if (m_escape.test(c)) {
                *out++ = '%';
                // For '/' (0x2F), the digits come from table positions 2 and 15.
                m_digits[0] = HEX_UDIGITS[c >> 4];
                m_digits[1] = HEX_UDIGITS[c & 15];
                m_state = 1;
            } else {
                *out++ = c;
            }
        } else {
            break;
        }
        --outLength;
    }

    *source.data = in;
    *source.length = inLength;
    *sink.data = out;
    *sink.length = outLength;
    return inLength == 0 && m_state == 0;
}

} // namespace codec
} // namespace tamrix
