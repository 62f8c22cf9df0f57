// The state of one TLS connection: the OpenSSL connection object (owned),
// the side, whether the closing handshake is over, and its time-out. The
// context manager fills it before the handshake.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libssl/TlsParty.h"

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

class DefaultSecureSocketImpl {
public:
    DefaultSecureSocketImpl();
    ~DefaultSecureSocketImpl();
    DefaultSecureSocketImpl(const DefaultSecureSocketImpl&) = delete;
    DefaultSecureSocketImpl& operator=(const DefaultSecureSocketImpl&) = delete;

    // Takes ownership of the connection object.
    void setConnection(SSL* ssl);

    base::UniquePtr<SSL> connection;
    TlsParty party;
    bool shutdownDone;
    base::Timeout shutdownTimeout;
};

} // namespace ssl
} // namespace tamrix
