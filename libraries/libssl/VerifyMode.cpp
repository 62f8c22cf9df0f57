/*
 * Translates a VerifyMode into OpenSSL's verify flags and verify callback.
 */
#include "libssl/VerifyMode.h"

#include <openssl/ssl.h>

namespace tamrix {
namespace ssl {

namespace {

int no_verify_callback(int, X509_STORE_CTX*)
{
    // Answering 1 overrides every verification error, so the handshake goes on and the judgement
    // is left to the caller.
    return 1;
}

} // namespace

int toVerifyMode(VerifyMode mode)
{
    switch (mode) {
    case VERIFY_OPTIONAL:
        return SSL_VERIFY_PEER;
    case VERIFY_REQUIRED:
        return SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT;
    case VERIFY_REQUEST:
        return SSL_VERIFY_PEER;
    default:
        return SSL_VERIFY_NONE;
    }
}

VerifyCallback toVerifyCallback(VerifyMode mode)
{
    return mode == VERIFY_REQUEST ? &no_verify_callback : nullptr;
}

} // namespace ssl
} // namespace tamrix
