/*
 * Encodes bytes as quoted-printable, deciding each byte from itself and the byte after it. A blank
 * or a CR that is last in non-final input therefore stops the loop until more input comes.
 * m_column is the only state kept between calls: it counts output columns since the last line end
 * or soft break, drives the soft breaks, and is cleared by reset.
 */
#include "libcodec/QuotedPrintableEncoder.h"

#include "libcodec/CodecTables.h"

namespace tamrix {
namespace codec {

namespace {

const std::size_t SOFT_BREAK_COLUMN = 72;

} // namespace

QuotedPrintableEncoder::QuotedPrintableEncoder() : m_column(0)
{
}

QuotedPrintableEncoder::~QuotedPrintableEncoder() = default;

void QuotedPrintableEncoder::reset()
{
    m_column = 0;
}

bool QuotedPrintableEncoder::consume(const void** input, std::size_t* inputLength, void** output,
                                     std::size_t* outputLength, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    unsigned char* out = static_cast<unsigned char*>(*output);
    std::size_t outLength = *outputLength;

    while (inLength > 0 && outLength > 0) {
        // The check runs before each byte. From column 71, a three-byte escape reaches 74 before
        // the break is written, and a break is written ahead of a line end once the column is
        // reached.
        if (m_column >= SOFT_BREAK_COLUMN) {
            // Soft breaks and escapes are written whole or not at all; with too little room the
            // loop stops and consume returns false.
            if (outLength < 3)
                break;
            *out++ = '=';
            *out++ = '\r';
            *out++ = '\n';
            outLength -= 3;
            m_column = 0;
            continue;
        }
        const unsigned char c = *in;
        bool escape;
        if (c == '\t' || c == ' ') {
            if (inLength == 1) {
                // Whether a line end follows is known only with more input.
                if (!final)
                    break;
                escape = true;
            } else {
                escape = in[1] == '\r' || in[1] == '\n';
            }
        } else if (c == '=') {
            escape = true;
        } else if (c == '\n') {
            *out++ = c;
            --outLength;
            m_column = 0;
            ++in;
            --inLength;
            continue;
        } else if (c == '\r' && (inLength > 1 || !final)) {
            // A CR LF is one line end, never split by a soft line break;
            // whether the LF follows is known only with more input.
            if (inLength == 1)
                break;
            if (in[1] == '\n') {
                if (outLength < 2)
                    break;
                *out++ = '\r';
                *out++ = '\n';
                outLength -= 2;
                m_column = 0;
                in += 2;
                inLength -= 2;
                continue;
            }
            // A CR not followed by LF is written as it stands.
            escape = false;
        } else {
            // A CR reaching this point is a lone CR at the end of final input and stays literal,
            // as does printable ASCII.
            escape = !(c == '\r' || (c >= 0x21 && c <= 0x7E));
        }
        if (escape) {
            if (outLength < 3)
                break;
            *out++ = '=';
            *out++ = static_cast<unsigned char>(HEX_UDIGITS[c >> 4]);
            *out++ = static_cast<unsigned char>(HEX_UDIGITS[c & 15]);
            outLength -= 3;
            m_column += 3;
        } else {
            *out++ = c;
            --outLength;
            ++m_column;
        }
        ++in;
        --inLength;
    }

    *input = in;
    *inputLength = inLength;
    *output = out;
    *outputLength = outLength;
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
