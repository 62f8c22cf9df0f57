#include "libcodec/Sha1Digest.h"

#include "libdebug/Assert.h"

#include <openssl/evp.h>

#include <new>

namespace tamrix {
namespace codec {

class Sha1Digest::Implementation {
public:
    Implementation() : context(EVP_MD_CTX_new())
    {
        if (!context)
            throw std::bad_alloc();
    }
    ~Implementation() { EVP_MD_CTX_free(context); }

    EVP_MD_CTX* context;
};

Sha1Digest::Sha1Digest() : m_impl(new Implementation)
{
    reset();
}

Sha1Digest::~Sha1Digest() = default;

void Sha1Digest::reset()
{
    EVP_DigestInit_ex(m_impl->context, EVP_sha1(), nullptr);
}

void Sha1Digest::consume(const void* data, std::size_t length)
{
    EVP_DigestUpdate(m_impl->context, data, length);
}

std::size_t Sha1Digest::finish(void* output, std::size_t bufferSize)
{
    TAMRIX_ASSERT(bufferSize >= DIGEST_SIZE);
    EVP_DigestFinal_ex(m_impl->context, static_cast<unsigned char*>(output), nullptr);
    return DIGEST_SIZE;
}

} // namespace codec
} // namespace tamrix
