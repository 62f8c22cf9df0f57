// FIPS 180 SHA-1 through OpenSSL. finish needs DIGEST_SIZE bytes of room;
// less is an assertion failure.
#pragma once

#include "libbase/UniquePtr.h"
#include "libcodec/Digest.h"

namespace tamrix {
namespace codec {

class Sha1Digest final : public Digest {
public:
    static constexpr std::size_t DIGEST_SIZE = 20;
    static constexpr std::size_t BLOCK_SIZE = 64;

    Sha1Digest();
    ~Sha1Digest() override;
    Sha1Digest(const Sha1Digest&) = delete;
    Sha1Digest& operator=(const Sha1Digest&) = delete;

    void reset() override;
    void consume(const void* data, std::size_t length) override;
    std::size_t finish(void* output, std::size_t bufferSize) override;
    std::size_t blockSize() const override { return BLOCK_SIZE; }
    std::size_t digestSize() const override { return DIGEST_SIZE; }

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace codec
} // namespace tamrix
