/*
 * Computes RFC 2104 HMAC over a caller's Digest. The constructor derives the inner and outer pad
 * blocks once. reset starts the wrapped digest on the inner pad, consume feeds message bytes
 * straight into it, and finish closes that inner hash and then hashes the outer pad together with
 * its result. The wrapped digest holds all the running state, so a new message needs reset first.
 */
#include "libcodec/Hmac.h"

#include <vector>

namespace tamrix {
namespace codec {

class Hmac::Implementation {
public:
    Implementation(base::SharedPtr<Digest> d, const std::string& key) : digest(d)
    {
        // Zero-filled, so a short key, or the hash of a long key, is padded with zeros up to the
        // block size.
        std::vector<unsigned char> block(digest->blockSize(), 0);
        if (key.size() > block.size()) {
            // The digest value stands at the front of the block, zeros follow.
            digest->reset();
            digest->consume(key.data(), key.size());
            digest->finish(block.data(), block.size());
        } else {
            key.copy(reinterpret_cast<char*>(block.data()), key.size());
        }
        innerKey.resize(block.size());
        outerKey.resize(block.size());
        for (std::size_t i = 0; i < block.size(); ++i) {
            innerKey[i] = block[i] ^ 0x36;
            outerKey[i] = block[i] ^ 0x5C;
        }
    }

    base::SharedPtr<Digest> digest;
    std::vector<unsigned char> innerKey;
    std::vector<unsigned char> outerKey;
};

Hmac::Hmac(Digest& digest, const std::string& key) : Hmac(base::fake_shared(digest), key)
{
}

Hmac::Hmac(base::SharedPtr<Digest> digest, const std::string& key) : m_impl(new Implementation(digest, key))
{
    reset();
}

Hmac::~Hmac() = default;

void Hmac::reset()
{
    m_impl->digest->reset();
    m_impl->digest->consume(m_impl->innerKey.data(), m_impl->innerKey.size());
}

void Hmac::consume(const void* data, std::size_t length)
{
    m_impl->digest->consume(data, length);
}

std::size_t Hmac::finish(void* output, std::size_t outputSize)
{
    Digest& digest = *m_impl->digest;
    std::vector<unsigned char> inner(digest.digestSize());
    // n is what the digest actually wrote, and only those bytes enter the outer hash.
    const std::size_t n = digest.finish(inner.data(), inner.size());
    digest.reset();
    digest.consume(m_impl->outerKey.data(), m_impl->outerKey.size());
    digest.consume(inner.data(), n);
    return digest.finish(output, outputSize);
}

std::size_t Hmac::blockSize() const
{
    return m_impl->digest->blockSize();
}

std::size_t Hmac::digestSize() const
{
    return m_impl->digest->digestSize();
}

} // namespace codec
} // namespace tamrix
