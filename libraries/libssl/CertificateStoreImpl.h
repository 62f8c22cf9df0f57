// The OpenSSL trust store behind a CertificateStore, with the verification
// callback that enforces the depth limit (a certificate at or beyond the
// context's verify depth ends verification with "certificate chain too
// long"), and the lookup method through which PEM text is loaded into a
// store the way OpenSSL loads a file.
#pragma once

#include "libbase/UniquePtr.h"

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

class CertificateStoreImpl {
public:
    // Fails the assertion "!store.empty()" when OpenSSL has no memory.
    CertificateStoreImpl();
    ~CertificateStoreImpl();
    CertificateStoreImpl(const CertificateStoreImpl&) = delete;
    CertificateStoreImpl& operator=(const CertificateStoreImpl&) = delete;

    static int verify_callback(int ok, X509_STORE_CTX* context);

    base::UniquePtr<X509_STORE> store;
};

// "Load string into cache": its control command X509_L_FILE_LOAD adds the
// certificates of a NUL-terminated PEM text to the lookup's store, up to
// the first one the store refuses or already holds; 1 when at least one
// was added. It answers no lookups. One process-wide method.
X509_LOOKUP_METHOD* X509_LOOKUP_string();

} // namespace ssl
} // namespace tamrix
