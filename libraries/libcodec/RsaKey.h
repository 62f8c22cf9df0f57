// An RSA public or private key over OpenSSL, read from its PKCS#1 DER form
// or from PEM text (PKCS#1 public key; unencrypted private key), written as
// PEM, copied, or generated as a new pair. Bad DER throws debug::Exception
// "Invalid RSA key data", bad PEM "Can't create key from PEM string: " and
// OpenSSL's reason. No passphrase is ever supplied or asked for.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstddef>
#include <string>
#include <utility>

struct evp_pkey_st;

namespace tamrix {
namespace codec {

enum RsaKeyType { PRIVATE_KEY = 0, PUBLIC_KEY = 1 };

class RsaKey {
public:
    RsaKey(const void* der, std::size_t length, const RsaKeyType& type);
    RsaKey(const std::string& pem, const RsaKeyType& type);
    RsaKey(const RsaKey& other);
    RsaKey& operator=(const RsaKey& other);
    ~RsaKey();

    void swap(RsaKey& other);
    RsaKeyType type() const;

    // A new key pair: first the public key, second the private key.
    static std::pair<RsaKey, RsaKey> generate(int bits, unsigned long exponent);

    // The key as PEM text: PKCS#1 public key or unencrypted PKCS#1 private key.
    std::string toString() const;

    // For the RSA codecs: the OpenSSL key and its modulus size in bytes.
    evp_pkey_st* key() const;
    std::size_t size() const;

private:
    class Implementation;
    explicit RsaKey(Implementation* impl);

    base::UniquePtr<Implementation> m_impl;
};

} // namespace codec
} // namespace tamrix
