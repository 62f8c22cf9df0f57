// A read-only view of one X.509 certificate: version, serial number,
// subject and issuer names, validity, algorithms, public key and the first
// e-mail address of the subject alternative name, all read once when the
// certificate is built. Built from PEM text or a PEM file (the first
// certificate in it) or from an implementation somebody else built. Copies
// share one implementation and may be passed between threads. A missing
// file throws io::IoException "invalid path to certificate `<path>'";
// anything else that cannot be read throws TlsError.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libssl/DistinguishedName.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class Path;
}

namespace ssl {

class CertificateImpl;

class Certificate {
public:
    explicit Certificate(const base::SharedPtr<const CertificateImpl>& impl);
    explicit Certificate(const std::string& pem);
    explicit Certificate(const io::Path& path);

    void swap(Certificate& other);

    int32_t version() const;
    const std::string& serialNumber() const;
    const DistinguishedName& subject() const;
    const DistinguishedName& issuer() const;
    const base::Timestamp& notBefore() const;
    const base::Timestamp& notAfter() const;
    const std::string& signatureAlgorithm() const;
    const std::string& publicKeyAlgorithm() const;
    const std::vector<unsigned char>& publicKey() const;
    const std::string& subjectAltEmailAddress() const;

    const CertificateImpl& impl() const { return *m_impl; }

private:
    base::SharedPtr<const CertificateImpl> m_impl;
};

inline void swap(Certificate& a, Certificate& b)
{
    a.swap(b);
}

} // namespace ssl
} // namespace tamrix
