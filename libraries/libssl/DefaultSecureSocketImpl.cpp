/*
 * Starts each connection as a client, with the closing handshake not yet run and a zero time-out,
 * and owns its OpenSSL connection object.
 */
#include "libssl/DefaultSecureSocketImpl.h"

#include <openssl/ssl.h>

namespace tamrix {
namespace ssl {

DefaultSecureSocketImpl::DefaultSecureSocketImpl()
    : party(TLS_CLIENT), shutdownDone(false), shutdownTimeout(0.0)
{
}

DefaultSecureSocketImpl::~DefaultSecureSocketImpl() = default;

void DefaultSecureSocketImpl::setConnection(SSL* ssl)
{
    // A null connection is stored without a destructor, so SSL_free is never called on null.
    connection = base::UniquePtr<SSL>(ssl, ssl ? base::make_destructor(ssl, &SSL_free) : nullptr);
}

} // namespace ssl
} // namespace tamrix
