// RFC 2104 keyed hashing over any other digest (HMAC-SHA-1 for BATV). The
// Hmac resets and refills its inner digest, so it must be that digest's
// only user while it works. A key longer than the block size is hashed
// first. Sizes are those of the inner digest.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libcodec/Digest.h"

#include <string>

namespace tamrix {
namespace codec {

class Hmac final : public Digest {
public:
    // Uses the digest without owning it; it must outlive the Hmac.
    Hmac(Digest& digest, const std::string& key);
    Hmac(base::SharedPtr<Digest> digest, const std::string& key);
    ~Hmac() override;
    Hmac(const Hmac&) = delete;
    Hmac& operator=(const Hmac&) = delete;

    void reset() override;
    void consume(const void* data, std::size_t length) override;
    std::size_t finish(void* output, std::size_t outputSize) override;
    std::size_t blockSize() const override;
    std::size_t digestSize() const override;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace codec
} // namespace tamrix
