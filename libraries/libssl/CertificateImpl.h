// The OpenSSL certificate object behind a Certificate together with every
// field read out of it once, at construction. Given ownership of the
// object; either every field is read or construction throws TlsError (the
// failing field's text, or OpenSSL's errors) and the object is freed.
#pragma once

#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libssl/DistinguishedName.h"

#include <openssl/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace ssl {

class CertificateImpl {
public:
    explicit CertificateImpl(base::UniquePtr<X509> x509);
    ~CertificateImpl();
    CertificateImpl(const CertificateImpl&) = delete;
    CertificateImpl& operator=(const CertificateImpl&) = delete;

    base::UniquePtr<X509> x509;
    int32_t version;
    std::string serialNumber;
    DistinguishedName subject;
    DistinguishedName issuer;
    base::Timestamp notBefore;
    base::Timestamp notAfter;
    std::string signatureAlgorithm;
    std::string publicKeyAlgorithm;
    std::vector<unsigned char> publicKey;
    std::string subjectAltEmailAddress;
};

// The seven kept attributes of an X.509 name; a null name gives empty
// fields.
DistinguishedName toDistinguishedName(const X509_NAME* name);

} // namespace ssl
} // namespace tamrix
