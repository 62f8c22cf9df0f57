// Repeating-key XOR: each byte XOR the key byte at the key position, which
// runs on across calls, so any cut of a stream gives the same result;
// encoding and decoding are the same operation. An empty key is an
// assertion failure.
#pragma once

#include "libcodec/Codec.h"

#include <vector>

namespace tamrix {
namespace codec {

class Xor : public Codec {
public:
    Xor(const void* key, std::size_t keyLength);
    ~Xor() override;

    void reset() override;
    // True when all input is consumed.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }

private:
    std::vector<unsigned char> m_key;
    std::size_t m_position;
};

} // namespace codec
} // namespace tamrix
