/*
 * Decrypts whole RSA blocks of the key's size with one OpenSSL call per block, choosing the
 * padding by key type. consume keeps no state between calls. A block is taken only when all of it
 * is present and output room for its plaintext exists; a tail shorter than a block waits for the
 * next call unless input is final.
 */
#include "libcodec/RsaDecrypter.h"

#include "libcodec/InvalidCodecInput.h"
#include "libcodec/OpenSslError.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <cstring>
#include <vector>

namespace tamrix {
namespace codec {

namespace {

// The largest plaintext of one block (PKCS#1 v1.5; OAEP holds less).
const std::size_t PLAINTEXT_OVERHEAD = 11;

// Decrypts one block into a buffer of the key's size; returns the plaintext
// length.
std::size_t decryptBlock(const RsaKey& key, const unsigned char* input, unsigned char* output)
{
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_pkey(nullptr, key.key(), nullptr);
    // Used both ways: first the room the output buffer offers, then the length OpenSSL actually
    // wrote.
    std::size_t written = key.size();
    bool ok;
    if (key.type() == PRIVATE_KEY) {
        ok = context && EVP_PKEY_decrypt_init(context) > 0 &&
             EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) > 0 &&
             EVP_PKEY_decrypt(context, output, &written, input, key.size()) > 0;
    } else {
        // Recovering without a digest is the raw PKCS#1 v1.5 public-key operation.
        ok = context && EVP_PKEY_verify_recover_init(context) > 0 &&
             EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
             EVP_PKEY_verify_recover(context, output, &written, input, key.size()) > 0;
    }
    // The context is freed before any throw, so a failure does not leak it.
    EVP_PKEY_CTX_free(context);
    if (!ok)
        throw InvalidCodecInput(openSslReason(), __FILE__, __LINE__);
    return written;
}

} // namespace

RsaDecrypter::RsaDecrypter(const RsaKey& key) : m_key(key)
{
    // See RsaEncrypter: a block must hold at least one byte beside the padding.
    if (key.size() <= PLAINTEXT_OVERHEAD)
        throw InvalidCodecInput("RSA key too small", __FILE__, __LINE__);
}

RsaDecrypter::~RsaDecrypter() = default;

void RsaDecrypter::reset()
{
}

bool RsaDecrypter::consume(const void** input, std::size_t* inputLength, void** output,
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
    // Plaintext goes through a key-sized buffer because OpenSSL is told key.size() bytes of room;
    // only n bytes reach the caller's output.
    std::vector<unsigned char> plaintext(block);
    // With a 256-byte key, each pass takes 256 input bytes and needs 245 bytes of output room.
    while (inLength >= block && outLength >= block - PLAINTEXT_OVERHEAD) {
        std::size_t n;
        try {
            n = decryptBlock(m_key, in, plaintext.data());
        } catch (...) {
            // On failure the cursors stand in front of the block that failed.
            store();
            throw;
        }
        std::memcpy(out, plaintext.data(), n);
        in += block;
        inLength -= block;
        out += n;
        outLength -= n;
    }
    store();
    // Without final, a partial block stays unread and consume returns false.
    if (final && inLength > 0 && inLength < block)
        throw InvalidCodecInput("Incomplete RSA block", __FILE__, __LINE__);
    return inLength == 0;
}

std::size_t RsaDecrypter::minInputSize() const
{
    return m_key.size();
}

std::size_t RsaDecrypter::minOutputSize() const
{
    return m_key.size();
}

} // namespace codec
} // namespace tamrix
