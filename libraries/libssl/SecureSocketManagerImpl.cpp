/*
 * Holds the manager's state and supplies OpenSSL's pass-phrase callback. password_callback gets
 * the implementation as user data and asks askPassword for the phrase, then copies it into
 * OpenSSL's buffer. The phrase is read once and kept for every later key, then wiped when the
 * implementation is destroyed.
 */
#include "libssl/SecureSocketManagerImpl.h"

#include "libdebug/Assert.h"
#include "libssl/CertificateStore.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/SecureSocketDecorator.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>

namespace tamrix {
namespace ssl {

namespace {

const int PASSPHRASE_BUFFER_SIZE = 4096;

} // namespace

SecureSocketManagerImpl::SecureSocketManagerImpl(const SecureSocketConfig& config_,
                                                 base::SharedPtr<CertificateStore> store)
    : config(config_), certificateStore(store)
{
}

SecureSocketManagerImpl::~SecureSocketManagerImpl()
{
    // Overwrites the kept phrase so it does not linger in freed memory; an empty one has no byte
    // to wipe.
    if (passphrase.isSet()) {
        std::string& text = passphrase.value();
        if (!text.empty())
            OPENSSL_cleanse(&text[0], text.size());
    }
}

std::string SecureSocketManagerImpl::askPassword(bool verify)
{
    // Once read, the phrase answers every later call, whatever verify asks.
    if (passphrase.isSet())
        return passphrase.value();
    char buffer[PASSPHRASE_BUFFER_SIZE];
    // Cleared first so that a failure's TlsError carries only the errors of this read.
    OpenSslErrorStack::clear();
    const int result = EVP_read_pw_string(buffer, PASSPHRASE_BUFFER_SIZE - 1, "Enter key passphrase: ",
                                          verify ? 1 : 0);
    if (result != 0) {
        OPENSSL_cleanse(buffer, sizeof buffer);
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    }
    buffer[PASSPHRASE_BUFFER_SIZE - 1] = '\0';
    passphrase = std::string(buffer);
    OPENSSL_cleanse(buffer, sizeof buffer);
    return passphrase.value();
}

int SecureSocketManagerImpl::password_callback(char* buffer, int bufferSize, int rwflag, void* userdata)
{
    try {
        TAMRIX_ASSERT(buffer != 0);
        TAMRIX_ASSERT(bufferSize >= 0);
        TAMRIX_ASSERT(userdata != 0);
        // A non-zero rwflag (writing a key) asks for the phrase twice; every failure, failed
        // asserts included, ends in the catch as -1.
        const std::string phrase = static_cast<SecureSocketManagerImpl*>(userdata)->askPassword(rwflag != 0);
        // The phrase and its terminator must fit: a 3-byte phrase needs a bufferSize of at least
        // 4, else the answer is -1.
        if (static_cast<std::size_t>(bufferSize) < phrase.size() + 1)
            throw debug::Exception("buffer too small", __FILE__, __LINE__);
        std::memset(buffer, 0, static_cast<std::size_t>(bufferSize));
        std::memcpy(buffer, phrase.data(), phrase.size());
        return static_cast<int>(phrase.size());
    } catch (...) {
        return -1;
    }
}

} // namespace ssl
} // namespace tamrix
