/*
 * Builds EC keys and X.509 certificates in memory with the OpenSSL API for the tests, and turns
 * them into PEM text. issue fills a fresh certificate from a CertificateRequest, adds extensions
 * parsed from "name=value" lines, and signs it with SHA-256. When no issuer is given, the
 * certificate's own subject and key stand in for the issuer. caRequest and leafRequest preset the
 * subject and extensions for the two usual shapes. toPem writes through a memory BIO, which drain
 * copies into a string and frees; every failed OpenSSL step throws std::runtime_error through
 * require.
 */
#include "TestPki.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace tamrix {
namespace ssl {
namespace test {

namespace {

// Names the failing step in the exception, e.g. require(false, "sign") throws "test PKI: sign".
void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("test PKI: ") + what);
}

// Takes ownership of bio; the text is copied out before BIO_free because data points into the
// BIO's own buffer.
std::string drain(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<std::size_t>(size));
    BIO_free(bio);
    return text;
}

} // namespace

void X509Free::operator()(X509* x509) const
{
    X509_free(x509);
}

void KeyFree::operator()(EVP_PKEY* key) const
{
    EVP_PKEY_free(key);
}

KeyPtr generateKey()
{
    // EVP_EC_gen returns null on failure, which require turns into an exception.
    KeyPtr key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");
    return key;
}

X509Ptr issue(const CertificateRequest& request, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey)
{
    X509Ptr x509(X509_new());
    require(x509 != nullptr, "X509_new");
    // The value is zero-based, so the default request.version of 2 gives a version 3 certificate.
    require(X509_set_version(x509.get(), request.version) == 1, "version");
    BIGNUM* serial = nullptr;
    // serial starts null so BN_hex2bn allocates it; the result is the count of hex digits parsed,
    // e.g. 4 for "0ABC", and 0 means nothing parsed.
    require(BN_hex2bn(&serial, request.serial.c_str()) > 0, "serial");
    require(BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(x509.get())) != nullptr, "serial");
    BN_free(serial);
    X509_NAME* name = X509_get_subject_name(x509.get());
    // Entries go in vector order; length -1 reads up to the NUL, location -1 appends, and set 0
    // gives each attribute its own RDN.
    for (const auto& entry : request.subject)
        require(X509_NAME_add_entry_by_txt(name, entry.first.c_str(), MBSTRING_UTF8,
                                           reinterpret_cast<const unsigned char*>(entry.second.c_str()),
                                           -1, -1, 0) == 1,
                "subject");
    // With no issuer the issuer name is the certificate's own subject, making it self-signed.
    require(X509_set_issuer_name(x509.get(), issuer ? X509_get_subject_name(issuer) : name) == 1, "issuer");
    require(ASN1_TIME_set_string(X509_getm_notBefore(x509.get()), request.notBefore.c_str()) == 1,
            "not before");
    require(ASN1_TIME_set_string(X509_getm_notAfter(x509.get()), request.notAfter.c_str()) == 1,
            "not after");
    require(X509_set_pubkey(x509.get(), key) == 1, "public key");
    X509V3_CTX context;
    // Extensions such as subjectKeyIdentifier=hash need the subject's public key, so this follows
    // X509_set_pubkey; a self-signed certificate acts as its own issuer.
    X509V3_set_ctx(&context, issuer ? issuer : x509.get(), x509.get(), nullptr, nullptr, 0);
    for (const std::string& line : request.extensions) {
        const std::string::size_type equals = line.find('=');
        // Splits at the first '=', e.g. "keyUsage=critical,digitalSignature" gives name "keyUsage"
        // and value "critical,digitalSignature".
        X509_EXTENSION* extension = X509V3_EXT_nconf(nullptr, &context, line.substr(0, equals).c_str(),
                                                     line.substr(equals + 1).c_str());
        require(extension != nullptr, "extension");
        require(X509_add_ext(x509.get(), extension, -1) == 1, "extension");
        // X509_add_ext keeps its own copy, so the local extension is freed on each pass.
        X509_EXTENSION_free(extension);
    }
    // Falls back to the subject key when issuerKey is null; X509_sign returns the signature size,
    // so anything above 0 is success.
    require(X509_sign(x509.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "sign");
    return x509;
}

CertificateRequest caRequest(const std::string& commonName, const std::string& serial)
{
    CertificateRequest request;
    request.subject = {{"O", "Sorvane Test"}, {"CN", commonName}};
    request.serial = serial;
    request.extensions = {"basicConstraints=critical,CA:TRUE", "keyUsage=critical,keyCertSign,cRLSign",
                          "subjectKeyIdentifier=hash"};
    return request;
}

CertificateRequest leafRequest(const std::string& commonName, const std::string& serial,
                               const std::string& keyUsage)
{
    CertificateRequest request;
    request.subject = {{"O", "Sorvane Test"}, {"CN", commonName}};
    request.serial = serial;
    // keyUsage is passed straight into the extended key usage, e.g. "serverAuth,clientAuth"
    // permits both roles.
    request.extensions = {"basicConstraints=CA:FALSE", "keyUsage=critical,digitalSignature",
                          "extendedKeyUsage=" + keyUsage};
    return request;
}

std::string toPem(X509* x509)
{
    BIO* bio = BIO_new(BIO_s_mem());
    require(bio != nullptr && PEM_write_bio_X509(bio, x509) == 1, "PEM certificate");
    return drain(bio);
}

std::string toPem(EVP_PKEY* key, const std::string& passphrase)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // An empty pass phrase writes the key unencrypted with a null cipher and null pass phrase;
    // otherwise the phrase's bytes and length encrypt it.
    const EVP_CIPHER* cipher = passphrase.empty() ? nullptr : EVP_aes_256_cbc();
    require(bio != nullptr && PEM_write_bio_PrivateKey(bio, key, cipher,
                                                        passphrase.empty() ? nullptr :
                                                        reinterpret_cast<const unsigned char*>(passphrase.data()),
                                                        static_cast<int>(passphrase.size()), nullptr, nullptr) == 1,
            "PEM key");
    return drain(bio);
}

} // namespace test
} // namespace ssl
} // namespace tamrix
