// A shared handle of one private key loaded from a PEM file; copies share
// the key. A default handle holds no key. An encrypted key file is
// unlocked through OpenSSL's own pass-phrase prompt on the controlling
// terminal; without one the load fails. A missing file throws
// io::IoException "invalid path to private key `<path>'", a file without
// a readable key a TlsError with OpenSSL's errors.
#pragma once

#include "libbase/SharedPtr.h"

#include <openssl/types.h>

namespace tamrix {
namespace io {
class Path;
}

namespace ssl {

class Certificate;
class PrivateKeyImpl;

class PrivateKey {
public:
    PrivateKey();
    explicit PrivateKey(const io::Path& path);

    void swap(PrivateKey& other);

    // The OpenSSL key, null for a default handle.
    EVP_PKEY* key() const;

    // Whether this key is the private half of the certificate's public
    // key, so that the two can serve together; false for a default handle.
    bool matches(const Certificate& certificate) const;

private:
    base::SharedPtr<PrivateKeyImpl> m_impl;
};

inline void swap(PrivateKey& a, PrivateKey& b)
{
    a.swap(b);
}

} // namespace ssl
} // namespace tamrix
