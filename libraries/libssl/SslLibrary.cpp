#include "libssl/SslLibrary.h"

#include <openssl/ssl.h>

namespace tamrix {
namespace ssl {

SslLibrary SslLibrary::s_instance;

SslLibrary::SslLibrary()
{
    // A failure here is not final: OpenSSL initialises itself again on
    // first use and reports its error then.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
}

SslLibrary::~SslLibrary() = default;

void SslLibrary::init()
{
}

} // namespace ssl
} // namespace tamrix
