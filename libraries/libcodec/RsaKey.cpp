/*
 * Wraps an OpenSSL EVP_PKEY holding an RSA key, marked public or private. A key is read from DER
 * or PEM, duplicated on copy, or freshly generated. The Implementation owns the key and frees it.
 * Each constructor either builds one or throws, and failing paths clear the OpenSSL error queue.
 * The type decides which DER form and PEM label are read and written.
 */
#include "libcodec/RsaKey.h"

#include "libcodec/CryptoLibrary.h"
#include "libcodec/InvalidCodecInput.h"
#include "libcodec/OpenSslError.h"
#include "libdebug/Exception.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>

namespace tamrix {
namespace codec {

namespace {

// Runs CryptoLibrary::init() once while this file's statics are initialized; the comma makes the
// expression a bool.
const bool s_cryptoLibrary = (CryptoLibrary::init(), true);

const char PUBLIC_PEM_NAME[] = "RSA PUBLIC KEY";
const char PRIVATE_PEM_NAME[] = "RSA PRIVATE KEY";

// Refuses every passphrase request: OpenSSL's default would ask on the
// terminal.
int noPassphrase(char*, int, int, void*)
{
    return -1;
}

std::string der(EVP_PKEY* key, RsaKeyType type)
{
    // A null pointer makes the i2d call allocate the buffer, which is copied and then released
    // with OPENSSL_free. Every caller treats an empty result as failure.
    unsigned char* data = nullptr;
    const int length = type == PUBLIC_KEY ? i2d_PublicKey(key, &data) : i2d_PrivateKey(key, &data);
    if (length <= 0)
        return std::string();
    std::string bytes(reinterpret_cast<char*>(data), static_cast<std::size_t>(length));
    OPENSSL_free(data);
    return bytes;
}

class MemoryBio {
public:
    // The read-only BIO reads the string's own bytes, so the string must outlive it; a length
    // above INT_MAX is cut to INT_MAX.
    explicit MemoryBio(const std::string& text)
        : bio(BIO_new_mem_buf(text.data(), static_cast<int>(text.size() > INT_MAX ? INT_MAX : text.size())))
    {
    }
    MemoryBio() : bio(BIO_new(BIO_s_mem())) {}
    ~MemoryBio() { BIO_free(bio); }
    MemoryBio(const MemoryBio&) = delete;
    MemoryBio& operator=(const MemoryBio&) = delete;

    BIO* bio;
};

EVP_PKEY* readPublicPem(BIO* bio)
{
    unsigned char* data = nullptr;
    long length = 0;
    char* name = nullptr;
    // Only a PEM block labeled exactly PUBLIC_PEM_NAME is accepted, and its bytes are decoded as a
    // PKCS#1 RSA public key.
    if (!PEM_bytes_read_bio(&data, &length, &name, PUBLIC_PEM_NAME, bio, noPassphrase, nullptr))
        return nullptr;
    // d2i advances its pointer argument, so a copy keeps data intact for the free.
    const unsigned char* p = data;
    EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, length);
    OPENSSL_free(data);
    OPENSSL_free(name);
    return key;
}

} // namespace

class RsaKey::Implementation {
public:
    Implementation(EVP_PKEY* k, RsaKeyType t) : key(k), type(t) {}
    ~Implementation() { EVP_PKEY_free(key); }
    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    EVP_PKEY* key;
    RsaKeyType type;
};

RsaKey::RsaKey(Implementation* impl) : m_impl(impl)
{
}

RsaKey::RsaKey(const void* der, std::size_t length, const RsaKeyType& type)
{
    const unsigned char* p = static_cast<const unsigned char*>(der);
    // d2i takes a long length, so an input longer than LONG_MAX is clamped.
    const long size = static_cast<long>(length > LONG_MAX ? LONG_MAX : length);
    EVP_PKEY* key = type == PUBLIC_KEY ? d2i_PublicKey(EVP_PKEY_RSA, nullptr, &p, size)
                                       : d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &p, size);
    if (!key) {
        ERR_clear_error();
        throw debug::Exception("Invalid RSA key data", __FILE__, __LINE__);
    }
    m_impl.reset(new Implementation(key, type));
}

RsaKey::RsaKey(const std::string& pem, const RsaKeyType& type)
{
    MemoryBio input(pem);
    EVP_PKEY* key = nullptr;
    std::string reason;
    if (input.bio) {
        key = type == PUBLIC_KEY ? readPublicPem(input.bio)
                                 : PEM_read_bio_PrivateKey(input.bio, nullptr, noPassphrase, nullptr);
        // PEM_read_bio_PrivateKey accepts any key algorithm, so a non-RSA key is refused here with
        // its own reason.
        if (key && !EVP_PKEY_is_a(key, "RSA")) {
            EVP_PKEY_free(key);
            key = nullptr;
            reason = "expecting an rsa key";
        }
    }
    if (!key) {
        if (reason.empty())
            reason = openSslReason();
        ERR_clear_error();
        throw debug::Exception("Can't create key from PEM string: " + reason, __FILE__, __LINE__);
    }
    m_impl.reset(new Implementation(key, type));
}

RsaKey::RsaKey(const RsaKey& other)
{
    // The copy gets its own EVP_PKEY, so each RsaKey frees only its own.
    EVP_PKEY* key = EVP_PKEY_dup(other.m_impl->key);
    if (!key)
        throw debug::Exception(openSslReason(), __FILE__, __LINE__);
    m_impl.reset(new Implementation(key, other.m_impl->type));
}

RsaKey& RsaKey::operator=(const RsaKey& other)
{
    // Copy and swap: if the copy throws, this key is left unchanged.
    RsaKey copy(other);
    swap(copy);
    return *this;
}

RsaKey::~RsaKey() = default;

void RsaKey::swap(RsaKey& other)
{
    std::swap(m_impl, other.m_impl);
}

RsaKeyType RsaKey::type() const
{
    return m_impl->type;
}

std::pair<RsaKey, RsaKey> RsaKey::generate(int bits, unsigned long exponent)
{
    EVP_PKEY* key = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    BIGNUM* e = BN_new();
    // The chain stops at the first failure, and e and context are freed either way.
    const bool ok = context && e && BN_set_word(e, exponent) > 0 && EVP_PKEY_keygen_init(context) > 0 &&
                    EVP_PKEY_CTX_set_rsa_keygen_bits(context, bits) > 0 &&
                    EVP_PKEY_CTX_set1_rsa_keygen_pubexp(context, e) > 0 && EVP_PKEY_generate(context, &key) > 0;
    BN_free(e);
    EVP_PKEY_CTX_free(context);
    if (!ok) {
        EVP_PKEY_free(key);
        throw debug::Exception(openSslReason(), __FILE__, __LINE__);
    }
    // Both halves are built from their DER forms, so the public key holds
    // nothing of the private one.
    const std::string privateDer = der(key, PRIVATE_KEY);
    const std::string publicDer = der(key, PUBLIC_KEY);
    EVP_PKEY_free(key);
    if (privateDer.empty() || publicDer.empty())
        throw debug::Exception(openSslReason(), __FILE__, __LINE__);
    return std::make_pair(RsaKey(publicDer.data(), publicDer.size(), PUBLIC_KEY),
                          RsaKey(privateDer.data(), privateDer.size(), PRIVATE_KEY));
}

std::string RsaKey::toString() const
{
    const std::string bytes = der(m_impl->key, m_impl->type);
    MemoryBio output;
    const char* name = m_impl->type == PUBLIC_KEY ? PUBLIC_PEM_NAME : PRIVATE_PEM_NAME;
    if (bytes.empty() || !output.bio ||
        PEM_write_bio(output.bio, name, "", reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<long>(bytes.size())) <= 0) {
        ERR_clear_error();
        throw InvalidCodecInput("Can't write key to PEM string", __FILE__, __LINE__);
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(output.bio, &data);
    // The bytes are copied out before the memory BIO is freed at the end of the scope.
    return std::string(data, static_cast<std::size_t>(length));
}

evp_pkey_st* RsaKey::key() const
{
    // The pointer stays owned by this object and becomes invalid once the key is destroyed or
    // assigned.
    return m_impl->key;
}

std::size_t RsaKey::size() const
{
    // The largest output of one operation in bytes, which for RSA is the modulus size: 256 for a
    // 2048-bit key.
    return static_cast<std::size_t>(EVP_PKEY_get_size(m_impl->key));
}

} // namespace codec
} // namespace tamrix
