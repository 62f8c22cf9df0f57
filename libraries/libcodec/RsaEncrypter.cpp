/*
 * Encrypts input in chunks, each into one block of the key's size, using OAEP for a public key and
 * PKCS#1 v1.5 for a private one. consume keeps no state between calls. Full chunks are encrypted
 * while input lasts, a shorter tail is held back until input is final, and each block needs a
 * whole key size of output room.
 */
#include "libcodec/RsaEncrypter.h"

#include "libcodec/InvalidCodecInput.h"
#include "libcodec/OpenSslError.h"
#include "libdebug/Exception.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>

namespace tamrix {
namespace codec {

namespace {

const std::size_t OAEP_OVERHEAD = 42;
const std::size_t PKCS1_OVERHEAD = 12;

// Encrypts one chunk into one block of the key's size.
void encryptBlock(const RsaKey& key, const unsigned char* input, std::size_t length, unsigned char* output)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, key.key(), nullptr);
    // Passed to OpenSSL as the room it may write, which is one key size.
    std::size_t written = key.size();
    bool ok;
    if (key.type() == PUBLIC_KEY) {
        ok = context && EVP_PKEY_encrypt_init(context) > 0 &&
             EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0 &&
             EVP_PKEY_encrypt(context, output, &written, input, length) > 0;
    } else {
        // Signing without a digest is the raw PKCS#1 v1.5 private-key operation.
        ok = context && EVP_PKEY_sign_init(context) > 0 &&
             EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
             EVP_PKEY_sign(context, output, &written, input, length) > 0;
    }
    EVP_PKEY_CTX_free(context);
    if (!ok)
        throw InvalidCodecInput(openSslReason(), __FILE__, __LINE__);
}

} // namespace

RsaEncrypter::RsaEncrypter(const RsaKey& key) : m_key(key)
{
    // A block must hold at least one byte beside the padding; a smaller key
    // (one read from a peer, say) would never make progress.
    const std::size_t overhead = key.type() == PUBLIC_KEY ? OAEP_OVERHEAD : PKCS1_OVERHEAD;
    if (key.size() <= overhead)
        throw InvalidCodecInput("RSA key too small", __FILE__, __LINE__);
}

RsaEncrypter::~RsaEncrypter() = default;

void RsaEncrypter::reset()
{
}

bool RsaEncrypter::consume(const void** input, std::size_t* inputLength, void** output,
                           std::size_t* outputLength, bool final)
{
    const unsigned char* in = static_cast<const unsigned char*>(*input);
    std::size_t inLength = *inputLength;
    unsigned char* out = static_cast<unsigned char*>(*output);
    std::size_t outLength = *outputLength;
    auto store = [&]() {
        *input = in;
        *inputLength = inLength;
        *output = out;
        *outputLength = outLength;
    };

    const std::size_t block = m_key.size();
    // With a 256-byte key, a public key takes 214 bytes per block and a private key 244; the
    // constructor's check keeps chunk at least 1.
    const std::size_t chunk = block - (m_key.type() == PUBLIC_KEY ? OAEP_OVERHEAD : PKCS1_OVERHEAD);
    while (inLength > 0) {
        if (inLength < chunk && !final)
            break;
        // Only a final tail can be shorter than chunk.
        const std::size_t n = std::min(chunk, inLength);
        // Too little room throws rather than returning false, leaving the cursors in front of this
        // chunk.
        if (outLength < block) {
            store();
            throw debug::Exception("Output buffer too small", __FILE__, __LINE__);
        }
        try {
            encryptBlock(m_key, in, n, out);
        } catch (...) {
            // The cursors stay in front of the chunk that failed, and earlier blocks remain
            // written.
            store();
            throw;
        }
        in += n;
        inLength -= n;
        out += block;
        outLength -= block;
    }
    store();
    // False only when a short non-final tail is held back.
    return inLength == 0;
}

std::size_t RsaEncrypter::minInputSize() const
{
    return m_key.size();
}

std::size_t RsaEncrypter::minOutputSize() const
{
    return m_key.size();
}

} // namespace codec
} // namespace tamrix
