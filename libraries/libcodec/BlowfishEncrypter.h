// Blowfish CFB64 encryption as a codec. Every stream starts from an
// all-zero initialisation vector (the peers' protocol fixes it; none is sent
// or stored); a final call that leaves no input restarts the stream. Holds
// nothing back: consume is always done. An empty key is an assertion
// failure; nothing else throws.
#pragma once

#include "libbase/UniquePtr.h"
#include "libcodec/Codec.h"

namespace tamrix {
namespace codec {

class BlowfishImpl;

class BlowfishEncrypter : public Codec {
public:
    BlowfishEncrypter(const void* key, std::size_t keyLength);
    ~BlowfishEncrypter() override;
    BlowfishEncrypter(const BlowfishEncrypter&) = delete;
    BlowfishEncrypter& operator=(const BlowfishEncrypter&) = delete;

    void reset() override;
    bool consume(const void** input, std::size_t* inputLength, void** output,
                 std::size_t* outputLength, bool final) override;
    std::size_t minInputSize() const override { return 1; }
    std::size_t minOutputSize() const override { return 1; }

private:
    base::UniquePtr<BlowfishImpl> m_impl;
};

} // namespace codec
} // namespace tamrix
