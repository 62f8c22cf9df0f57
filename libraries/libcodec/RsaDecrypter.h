// RSA decryption as a codec, block by block: a private key undoes OAEP
// public-key encryption, a public key undoes PKCS#1 v1.5 private-key
// encryption. Each block needs size - 11 bytes of output room; with less the
// codec stops and reports not done. A partial block at the end of final
// input throws InvalidCodecInput "Incomplete RSA block"; an OpenSSL failure
// throws InvalidCodecInput with its reason.
#pragma once

#include "libcodec/Codec.h"
#include "libcodec/RsaKey.h"

namespace tamrix {
namespace codec {

class RsaDecrypter : public Codec {
public:
    explicit RsaDecrypter(const RsaKey& key);
    ~RsaDecrypter() override;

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
