// RSA encryption as a codec, in blocks of the key's size. A public key
// encrypts with OAEP padding, chunks of at most size - 42 bytes; a private
// key with PKCS#1 v1.5 padding, chunks of at most size - 12 bytes (a
// signature-like use). Without `final` a short chunk waits for more input.
// Output room below one block throws debug::Exception "Output buffer too
// small"; an OpenSSL failure throws InvalidCodecInput with its reason.
#pragma once

#include "libcodec/Codec.h"
#include "libcodec/RsaKey.h"

namespace tamrix {
namespace codec {

class RsaEncrypter : public Codec {
public:
    explicit RsaEncrypter(const RsaKey& key);
    ~RsaEncrypter() override;

    void reset() override;
    // True when no input is left.
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override;
    std::size_t minOutputSize() const override;

private:
    RsaKey m_key;
};

} // namespace codec
} // namespace tamrix
