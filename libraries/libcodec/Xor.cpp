#include "libcodec/Xor.h"

#include "libdebug/Assert.h"

#include <algorithm>

namespace tamrix {
namespace codec {

Xor::Xor(const void* key, std::size_t keylen) : m_position(0)
{
    TAMRIX_ASSERT(keylen > 0);
    const unsigned char* bytes = static_cast<const unsigned char*>(key);
    m_key.assign(bytes, bytes + keylen);
}

Xor::~Xor() = default;

void Xor::reset()
{
    m_position = 0;
}

bool Xor::consume(const void** input, std::size_t* inputLength, void** output,
                  std::size_t* outputLength, bool)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    unsigned char* out = static_cast<unsigned char*>(*output);
    const std::size_t n = std::min(*inputLength, *outputLength);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = in[i] ^ m_key[m_position];
        if (++m_position == m_key.size())
            m_position = 0;
    }
    *input = in + n;
    *output = out + n;
    *inputLength -= n;
    *outputLength -= n;
    return *inputLength == 0;
}

} // namespace codec
} // namespace tamrix
