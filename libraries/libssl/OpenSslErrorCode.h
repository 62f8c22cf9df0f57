// The results of OpenSSL's classification of a failed call on a TLS
// connection (SSL_get_error), as flag numbers, so that a caller can name
// the set of results after which it waits and tries again.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace ssl {

enum OpenSslErrorCode {
    OPENSSL_ERROR_NONE = 0,
    OPENSSL_ERROR_SSL = 1,
    OPENSSL_ERROR_WANT_READ = 2,
    OPENSSL_ERROR_WANT_WRITE = 3,
    OPENSSL_ERROR_WANT_X509_LOOKUP = 4,
    OPENSSL_ERROR_SYSCALL = 5,
    OPENSSL_ERROR_ZERO_RETURN = 6,
    OPENSSL_ERROR_WANT_CONNECT = 7,
    OPENSSL_ERROR_WANT_ACCEPT = 8
};

typedef base::BitFlags<OpenSslErrorCode, 32> OpenSslErrorCodes;

inline OpenSslErrorCodes operator|(OpenSslErrorCode a, OpenSslErrorCode b)
{
    OpenSslErrorCodes codes(a);
    codes.set(b);
    return codes;
}

} // namespace ssl
} // namespace tamrix
