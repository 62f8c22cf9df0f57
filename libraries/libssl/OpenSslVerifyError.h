// A certificate verification result: X.509's result code (0 is success),
// OpenSSL's text for it and the certificate concerned (possibly none),
// read from a finished handshake or from a verification context.
// toTlsError gives "<text> (<code>)". Never fails.
#pragma once

#include "libbase/UniquePtr.h"
#include "libssl/TlsError.h"

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

class OpenSslVerifyError {
public:
    // The result of the connection's handshake; a peer that sent no
    // certificate gives 0.
    explicit OpenSslVerifyError(const SSL* ssl);
    // The context's error and its current certificate.
    explicit OpenSslVerifyError(X509_STORE_CTX* context);
    ~OpenSslVerifyError();

    TlsError toTlsError(const char* file, unsigned int line) const;

    long code;
    const char* text;
    base::UniquePtr<X509> certificate;
};

} // namespace ssl
} // namespace tamrix
