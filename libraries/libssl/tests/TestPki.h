// Keys and certificates made with the OpenSSL API for the tests, and a
// temporary directory for the files handed to the code and to the openssl
// command line tool. Nothing is committed; everything is made per run.
#pragma once

#include "libbase/tests/TempDir.h"

#include <openssl/types.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace ssl {
namespace test {

struct X509Free {
    void operator()(X509* x509) const;
};
struct KeyFree {
    void operator()(EVP_PKEY* key) const;
};
typedef std::unique_ptr<X509, X509Free> X509Ptr;
typedef std::unique_ptr<EVP_PKEY, KeyFree> KeyPtr;

// An EC P-256 key.
KeyPtr generateKey();

struct CertificateRequest {
    // Attribute short names and values, in order ("CN", "O", "DC", ...).
    std::vector<std::pair<std::string, std::string>> subject;
    // Serial number in hexadecimal.
    std::string serial = "01";
    // 0 for version 1, 2 for version 3 (which the extensions need).
    long version = 2;
    std::string notBefore = "20200101000000Z";
    std::string notAfter = "20450101000000Z";
    // "name=value" lines as in an OpenSSL configuration.
    std::vector<std::string> extensions;
};

// Signed by the issuer's key, or self-signed when issuer is null.
X509Ptr issue(const CertificateRequest& request, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey);

// Common shapes: a CA (basic constraints CA:TRUE) and an end entity with an
// extended key usage ("serverAuth", "clientAuth" or both).
CertificateRequest caRequest(const std::string& commonName, const std::string& serial);
CertificateRequest leafRequest(const std::string& commonName, const std::string& serial,
                               const std::string& keyUsage);

std::string toPem(X509* x509);
// Encrypted with AES-256 when a pass phrase is given.
std::string toPem(EVP_PKEY* key, const std::string& passphrase = std::string());

// The shared temporary directory of the tests (under $TMPDIR).
class TempDir : public base::test::TempDir {
public:
    TempDir() : base::test::TempDir("libssl-test") {}
};

} // namespace test
} // namespace ssl
} // namespace tamrix
