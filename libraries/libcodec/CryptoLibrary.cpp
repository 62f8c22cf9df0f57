#include "libcodec/CryptoLibrary.h"

#include <openssl/crypto.h>

namespace tamrix {
namespace codec {

CryptoLibrary CryptoLibrary::s_instance;

CryptoLibrary::CryptoLibrary()
{
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
}

// OpenSSL frees its own state from an exit handler; doing it here could
// pull it away from static objects destroyed later.
CryptoLibrary::~CryptoLibrary() = default;

void CryptoLibrary::init()
{
}

} // namespace codec
} // namespace tamrix
