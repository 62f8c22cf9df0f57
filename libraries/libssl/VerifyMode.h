// How the peer's certificate is asked for and judged, and its mapping to
// OpenSSL's verify flags and verify callback:
//   VERIFY_NONE      not asked for
//   VERIFY_OPTIONAL  asked for; one that is sent must verify
//   VERIFY_REQUIRED  asked for; must be sent and must verify
//   VERIFY_REQUEST   asked for; anything is taken (judged later by the caller)
// Any other value maps to the flags of VERIFY_NONE. Never fails.
#pragma once

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

enum VerifyMode {
    VERIFY_NONE = 0,
    VERIFY_OPTIONAL = 1,
    VERIFY_REQUIRED = 2,
    VERIFY_REQUEST = 3
};

typedef int (*VerifyCallback)(int ok, X509_STORE_CTX* context);

// The SSL_VERIFY_* flags of the mode.
int toVerifyMode(VerifyMode mode);
// A callback that accepts every certificate for VERIFY_REQUEST; null
// (OpenSSL's own judgement) for every other mode.
VerifyCallback toVerifyCallback(VerifyMode mode);

} // namespace ssl
} // namespace tamrix
