/*
 * Decodes Base64 a character at a time, shifting six bits per alphabet character into an
 * accumulator and emitting a byte whenever eight or more bits are pending. The table value 0x80
 * drops the pending bits. The cursors are written back through store both on return and before the
 * throw, so a caller can resume or report the position. Decoding stops when either the input or
 * the output room runs out, and the final flag is not used.
 */
#include "libcodec/Base64Decoder.h"

#include "libcodec/CodecTables.h"
#include "libcodec/InvalidCodecInput.h"

#include <cctype>

namespace tamrix {
namespace codec {

Base64Decoder::Base64Decoder(Base64FlagSet flags) : m_flags(flags), m_accumulator(0), m_bits(0)
{
}

Base64Decoder::~Base64Decoder() = default;

void Base64Decoder::reset()
{
    m_accumulator = 0;
    m_bits = 0;
}

bool Base64Decoder::consume(const void** input, std::size_t* inputLength, void** output,
                            std::size_t* outputLength, bool)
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

    while (inLength > 0 && outLength > 0) {
        const unsigned char c = *in;
        const unsigned char value = DECODE_MAP[c];
        // The table's marker value that discards the pending bits.
        if (value == 0x80) {
            m_bits = 0;
        } else if (value != 0xFF) {
            m_accumulator = (m_accumulator << 6) | value;
            m_bits += 6;
            // Four characters give 24 bits: bits go 6, 12 (byte out, 4 left), 10 (byte out, 2
            // left), 8 (byte out, 0 left).
            if (m_bits >= 8) {
                m_bits -= 8;
                *out++ = static_cast<unsigned char>(m_accumulator >> m_bits);
                --outLength;
            }
        } else if (!(c == '\r' || c == '\n' || (m_flags & IGNORE_INVALID) ||
                     ((m_flags & IGNORE_WHITESPACE) && std::isspace(c)))) {
            store();
            throw InvalidCodecInput("Invalid base64 encoded data", __FILE__, __LINE__);
        }
        ++in;
        --inLength;
    }
    store();
    // False means the output room ran out with input left.
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
