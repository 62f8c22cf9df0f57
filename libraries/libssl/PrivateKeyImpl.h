// The OpenSSL private key behind a PrivateKey handle; freed with the last
// handle that shares it.
#pragma once

#include "libbase/UniquePtr.h"

#include <openssl/types.h>

namespace tamrix {
namespace ssl {

class PrivateKeyImpl {
public:
    explicit PrivateKeyImpl(base::UniquePtr<EVP_PKEY> key);
    ~PrivateKeyImpl();
    PrivateKeyImpl(const PrivateKeyImpl&) = delete;
    PrivateKeyImpl& operator=(const PrivateKeyImpl&) = delete;

    base::UniquePtr<EVP_PKEY> key;
};

} // namespace ssl
} // namespace tamrix
