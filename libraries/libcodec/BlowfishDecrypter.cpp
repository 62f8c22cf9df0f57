/*
 * Decrypts by passing each call's bytes straight to the shared Blowfish stream in the
 * implementation object, one output byte per input byte, as far as both buffers allow. Feedback
 * state carries over between calls, so a stream may be fed in any pieces.
 */
#include "libcodec/BlowfishDecrypter.h"

#include "libcodec/BlowfishImpl.h"

#include <algorithm>

namespace tamrix {
namespace codec {

BlowfishDecrypter::BlowfishDecrypter(const void* key, std::size_t keyLength)
    : m_impl(new BlowfishImpl(key, keyLength))
{
}

BlowfishDecrypter::~BlowfishDecrypter() = default;

void BlowfishDecrypter::reset()
{
    m_impl->reset();
}

bool BlowfishDecrypter::consume(const void** input, std::size_t* inputLength, void** output,
                                std::size_t* outputLength, bool final)
{
    // Only as many bytes as fit in both buffers are handled; the rest waits for a later call.
    const std::size_t n = std::min(*inputLength, *outputLength);
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    unsigned char* out = static_cast<unsigned char*>(*output);
    m_impl->decrypt(in, out, n);
    *input = in + n;
    *output = out + n;
    *inputLength -= n;
    *outputLength -= n;
    // A final call that uses all input returns the stream to the all-zero start, ready for the
    // next message.
    if (final && *inputLength == 0)
        m_impl->reset();
    // Always true, even when input is left over for lack of output room.
    return true;
}

} // namespace codec
} // namespace tamrix
