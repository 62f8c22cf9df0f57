/*
 * Decodes quoted-printable text in one pass and keeps no state between calls. When the bytes
 * needed to classify an '=' are not all present and input is not final, the loop stops in front of
 * the '=', and the caller must offer it again with more input. That is why minInputSize leaves
 * room for the longest soft line break.
 */
#include "libcodec/QuotedPrintableDecoder.h"

#include "libbase/Ascii.h"
#include "libcodec/CodecTables.h"
#include "libcodec/InvalidCodecInput.h"

namespace tamrix {
namespace codec {

QuotedPrintableDecoder::QuotedPrintableDecoder(QuotedPrintableMode mode) : m_mode(mode)
{
}

QuotedPrintableDecoder::~QuotedPrintableDecoder() = default;

void QuotedPrintableDecoder::reset()
{
}

bool QuotedPrintableDecoder::consume(const void** input, std::size_t* inputLength, void** output,
                                     std::size_t* outputLength, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    unsigned char* out = static_cast<unsigned char*>(*output);
    std::size_t outLength = *outputLength;
    auto store = [&]() {
        *input = in;
        *inputLength = inLength;
        *output = out;
        *outputLength = outLength;
    };
    auto skip = [&](std::size_t n) {
        in += n;
        inLength -= n;
    };

    // Invalid "=": refused in STRICT mode with the cursors in front of it,
    // written unchanged in LENIENT mode.
    auto invalid = [&]() {
        if (m_mode == STRICT) {
            store();
            throw InvalidCodecInput("Invalid quoted printable encoded data", __FILE__, __LINE__);
        }
        *out++ = '=';
        --outLength;
        skip(1);
    };

    while (inLength > 0 && outLength > 0) {
        if (in[0] != '=') {
            *out++ = in[0];
            --outLength;
            skip(1);
            continue;
        }
        // A soft line break: "=", blanks (trailing white space a transport
        // may have added), LF or CR LF; at the end of final input the line
        // end may be missing.
        std::size_t blanks = 0;
        // Counts at most MAX_SOFT_BREAK_BLANKS + 1 blanks after the '='; reaching that extra count
        // marks the '=' as no soft break.
        while (1 + blanks < inLength && blanks <= MAX_SOFT_BREAK_BLANKS &&
               (in[1 + blanks] == ' ' || in[1 + blanks] == '\t'))
            ++blanks;
        if (blanks <= MAX_SOFT_BREAK_BLANKS) {
            const std::size_t end = 1 + blanks;
            // Only blanks follow up to the end of the buffer. Without final, the line end may
            // still come, so the loop stops and waits.
            if (end == inLength) {
                if (!final)
                    break;
                skip(end);
                continue;
            }
            if (in[end] == '\n') {
                skip(end + 1);
                continue;
            }
            if (in[end] == '\r') {
                // A CR that is last in non-final input may still be followed by LF. A CR followed
                // by anything other than LF is no soft break.
                if (end + 1 == inLength && !final)
                    break;
                if (end + 1 < inLength && in[end + 1] == '\n') {
                    skip(end + 2);
                    continue;
                }
            }
        }
        // An "=" with fewer than two more bytes cannot yet be told apart from an escape such as
        // "=3D", which gives 3 * 16 + 13 = 61.
        if (blanks == 0 && inLength < 3 && !final)
            break;
        if (blanks == 0 && inLength >= 3 && base::ascii::isHexDigit(in[1]) &&
            base::ascii::isHexDigit(in[2])) {
            *out++ = static_cast<unsigned char>(hexValue(in[1]) * 16 + hexValue(in[2]));
            --outLength;
            skip(3);
            continue;
        }
        invalid();
    }
    store();
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
