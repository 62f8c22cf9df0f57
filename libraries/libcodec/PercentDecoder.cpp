/*
 * Decodes percent escapes with a three-state machine that is kept between calls, so an escape
 * split across buffers is finished by the next call. An input byte is consumed only while output
 * room is left, and the cursors are written back before any throw.
 */
#include "libcodec/PercentDecoder.h"

#include "libcodec/CodecTables.h"
#include "libcodec/InvalidCodecInput.h"

#include <cctype>

namespace tamrix {
namespace codec {

PercentDecoder::PercentDecoder(PercentCodecFlagSet flags) : m_flags(flags), m_state(0), m_high(0)
{
}

PercentDecoder::~PercentDecoder() = default;

void PercentDecoder::reset()
{
    m_state = 0;
    m_high = 0;
}

bool PercentDecoder::consume(Source& source, Sink& sink, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*source.data);
    std::size_t inLength = *source.length;
    unsigned char* out = static_cast<unsigned char*>(*sink.data);
    std::size_t outLength = *sink.length;
    auto store = [&]() {
        *source.data = in;
        *source.length = inLength;
        *sink.data = out;
        *sink.length = outLength;
    };

    while (inLength > 0 && outLength > 0) {
        const unsigned char c = *in++;
        --inLength;
        if (m_state == 0) {
            if (c == '%') {
                m_state = 1;
                continue;
            }
            *out++ = (c == '+' && (m_flags & PLUS_FOR_SPACE)) ? ' ' : c;
            --outLength;
            continue;
        }
        if (!std::isxdigit(c)) {
            store();
            throw InvalidCodecInput("Invalid hex encoded data", __FILE__, __LINE__);
        }
        // The first digit is kept in m_high and the second completes the byte; for example, "%41"
        // gives 4 * 16 + 1 = 65.
        if (m_state == 1) {
            m_high = hexValue(c);
            m_state = 2;
        } else {
            *out++ = static_cast<unsigned char>(m_high * 16 + hexValue(c));
            --outLength;
            m_state = 0;
        }
    }
    store();
    if (inLength > 0)
        return false;
    // When non-final input ends inside an escape, the call returns false with every byte consumed,
    // and the open state carries over to the next call.
    if (m_state != 0 && final)
        throw InvalidCodecInput("Premature EOF", __FILE__, __LINE__);
    return m_state == 0;
}

} // namespace codec
} // namespace tamrix
