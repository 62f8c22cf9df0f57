#include "libcodec/QuotedPrintableDecoder.h"

#include "libcodec/CodecTables.h"
#include "libcodec/InvalidCodecInput.h"

#include <cctype>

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

    while (inLength > 0 && outLength > 0) {
        if (in[0] != '=') {
            *out++ = in[0];
            --outLength;
            skip(1);
            continue;
        }
        if (inLength < 3 && !final)
            break;
        if (inLength >= 2 && in[1] == '\n') {
            skip(2);
        } else if (inLength >= 3 && in[1] == '\r' && in[2] == '\n') {
            skip(3);
        } else if (inLength < 3) {
            skip(inLength);
        } else if (std::isxdigit(in[1]) && std::isxdigit(in[2])) {
            *out++ = static_cast<unsigned char>(hexValue(in[1]) * 16 + hexValue(in[2]));
            --outLength;
            skip(3);
        } else if (m_mode == STRICT) {
            store();
            throw InvalidCodecInput("Invalid quoted printable encoded data", __FILE__, __LINE__);
        } else {
            *out++ = '=';
            --outLength;
            skip(1);
        }
    }
    store();
    return inLength == 0;
}

} // namespace codec
} // namespace tamrix
