/*
 * Reads a key file under a size bound, takes it as PEM when a BEGIN marker appears, and tries the
 * public or private decoders in turn until one yields a key. The key must be RSA; it is then
 * re-encoded as PKCS#1 DER, the temporary buffer is wiped and freed, and OpenSSL's error queue is
 * cleared so the tried forms leave nothing behind.
 */
#include "libsdkpp/SvdbKeyFile.h"

#include "libdebug/Exception.h"
#include "libio/Path.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tamrix {
namespace sdkpp {

namespace {

const char PEM_MARKER[] = "-----BEGIN ";
const char PKCS1_PUBLIC_PEM_NAME[] = "RSA PUBLIC KEY";

[[noreturn]] void keyFileFailed(const io::Path& path, const std::string& reason)
{
    throw debug::Exception("Svdb key file " + path.toString() + ": " + reason, __FILE__, __LINE__);
}

std::string readBounded(const io::Path& path)
{
    const int fd = ::open(path.toString().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        keyFileFailed(path, std::strerror(errno));
    std::string content;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal is retried rather than treated as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            keyFileFailed(path, std::strerror(error));
        }
        if (n == 0)
            break;
        // Checked before appending, so the string never grows past the bound: a file of exactly
        // 65536 bytes passes, and one more byte fails.
        if (content.size() + static_cast<std::size_t>(n) > MAX_SVDB_KEY_FILE_SIZE) {
            ::close(fd);
            keyFileFailed(path, "larger than " + std::to_string(MAX_SVDB_KEY_FILE_SIZE) + " bytes");
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

// Returning -1 makes an encrypted PEM key fail to load instead of asking for a passphrase.
int refusePassphrase(char*, int, int, void*)
{
    return -1;
}

class KeyBio {
public:
    explicit KeyBio(const std::string& bytes)
        : bio(BIO_new_mem_buf(bytes.data(), static_cast<int>(bytes.size())))
    {
    }
    ~KeyBio() { BIO_free(bio); }
    KeyBio(const KeyBio&) = delete;
    KeyBio& operator=(const KeyBio&) = delete;

    BIO* bio;
};

EVP_PKEY* pkcs1PublicFromDer(const unsigned char* data, long length)
{
    return d2i_PublicKey(EVP_PKEY_RSA, nullptr, &data, length);
}

EVP_PKEY* decodedPublic(const std::string& bytes, bool pem)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const long length = static_cast<long>(bytes.size());
    if (!pem) {
        // d2i_PUBKEY advances its pointer, so it works on a copy and the PKCS#1 fallback starts
        // again from the first byte.
        const unsigned char* p = data;
        EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, length);
        return key != nullptr ? key : pkcs1PublicFromDer(data, length);
    }
    {
        // Each attempt gets its own memory BIO because the first read consumes its input; the
        // inner scope frees that BIO before the second attempt.
        KeyBio input(bytes);
        if (EVP_PKEY* key = PEM_read_bio_PUBKEY(input.bio, nullptr, refusePassphrase, nullptr))
            return key;
    }
    KeyBio input(bytes);
    unsigned char* der = nullptr;
    long derLength = 0;
    char* name = nullptr;
    // Only a block named RSA PUBLIC KEY is accepted here; its DER bytes and name are freed
    // whatever the decoding yields.
    if (!PEM_bytes_read_bio(&der, &derLength, &name, PKCS1_PUBLIC_PEM_NAME, input.bio, refusePassphrase, nullptr))
        return nullptr;
    EVP_PKEY* key = pkcs1PublicFromDer(der, derLength);
    OPENSSL_free(der);
    OPENSSL_free(name);
    return key;
}

EVP_PKEY* decodedPrivate(const std::string& bytes, bool pem)
{
    if (!pem) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
        return d2i_AutoPrivateKey(nullptr, &p, static_cast<long>(bytes.size()));
    }
    KeyBio input(bytes);
    return PEM_read_bio_PrivateKey(input.bio, nullptr, refusePassphrase, nullptr);
}

} // namespace

std::string readSvdbKeyFile(const io::Path& path, SvdbKeyKind kind)
{
    const std::string bytes = readBounded(path);
    const bool pem = bytes.find(PEM_MARKER) != std::string::npos;
    EVP_PKEY* key = kind == SVDB_SERVER_PUBLIC_KEY ? decodedPublic(bytes, pem) : decodedPrivate(bytes, pem);
    // Cleared whether or not decoding worked, since the fallback attempts leave errors queued even
    // when a later form succeeds.
    ERR_clear_error();
    if (key == nullptr || !EVP_PKEY_is_a(key, "RSA")) {
        EVP_PKEY_free(key);
        keyFileFailed(path, kind == SVDB_SERVER_PUBLIC_KEY ? "no RSA public key" : "no RSA private key");
    }
    unsigned char* der = nullptr;
    const int length = kind == SVDB_SERVER_PUBLIC_KEY ? i2d_PublicKey(key, &der) : i2d_PrivateKey(key, &der);
    EVP_PKEY_free(key);
    if (length <= 0) {
        ERR_clear_error();
        keyFileFailed(path, "the key cannot be encoded");
    }
    std::string encoded(reinterpret_cast<const char*>(der), static_cast<std::size_t>(length));
    // The DER key bytes are wiped before they are released, so the key does not linger in freed
    // memory; the returned string is the caller's own copy.
    OPENSSL_cleanse(der, static_cast<std::size_t>(length));
    OPENSSL_free(der);
    return encoded;
}

} // namespace sdkpp
} // namespace tamrix
