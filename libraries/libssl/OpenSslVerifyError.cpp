/*
 * Reads a verification result either from a connection after its handshake or from a verification
 * context during verification. It keeps its own reference to the certificate concerned, so the
 * certificate stays valid after the connection or context is gone.
 */
#include "libssl/OpenSslVerifyError.h"

#include "libbase/Convert.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace tamrix {
namespace ssl {

namespace {

base::UniquePtr<X509> own(X509* x509)
{
    // A null certificate is stored without a destructor.
    return base::UniquePtr<X509>(x509, x509 ? base::make_destructor(x509, &X509_free) : nullptr);
}

} // namespace

OpenSslVerifyError::OpenSslVerifyError(const SSL* ssl)
    : code(SSL_get_verify_result(ssl)),
      text(X509_verify_cert_error_string(code)),
      certificate(own(SSL_get1_peer_certificate(ssl)))
{
}

OpenSslVerifyError::OpenSslVerifyError(X509_STORE_CTX* context)
    : code(X509_STORE_CTX_get_error(context)), text(X509_verify_cert_error_string(code))
{
    X509* current = X509_STORE_CTX_get_current_cert(context);
    // The context only lends its current certificate, so a reference is added before ownership is
    // taken. If adding it fails, the certificate stays empty.
    if (current != nullptr && X509_up_ref(current) == 1)
        certificate = own(current);
}

OpenSslVerifyError::~OpenSslVerifyError() = default;

TlsError OpenSslVerifyError::toTlsError(const char* file, unsigned int line) const
{
    std::string message = text != nullptr ? text : "unknown";
    message += " (";
    message += base::itostr<long>(code, 10, 0);
    message += ')';
    return TlsError(message, file, line);
}

} // namespace ssl
} // namespace tamrix
