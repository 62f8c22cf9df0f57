/*
 * Reads every field of an X509 into a CertificateImpl once, at construction, so later reads touch
 * no OpenSSL state. Each helper asks OpenSSL for one part and throws TlsError with a
 * field-specific message when it is missing. It then converts the part through the Asn.h
 * functions, turning their failures into a TlsError with an "invalid" message. The constructor
 * calls the helpers in a fixed order, so the first failing field decides the error.
 */
#include "libssl/CertificateImpl.h"

#include "libssl/Asn.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/TlsError.h"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <utility>

namespace tamrix {
namespace ssl {

namespace {

std::string getSerialNumber(const X509* x509)
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(x509);
    if (serial == nullptr)
        throw TlsError("certificate has no serial number", __FILE__, __LINE__);
    OpenSslErrorStack::clear();
    // The integer goes through a BIGNUM only to be printed: BN_bn2hex gives uppercase hex, so
    // serial 4096 (0x1000) becomes "1000".
    BIGNUM* number = ASN1_INTEGER_to_BN(serial, nullptr);
    if (number == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<BIGNUM> guard(number, base::make_destructor(number, &BN_free));
    // OpenSSL prints a zero serial as "0"; every other serial has two
    // digits per byte.
    if (BN_is_zero(number))
        return "00";
    char* hex = BN_bn2hex(number);
    if (hex == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    // Copied before OPENSSL_free, since the buffer belongs to OpenSSL's allocator.
    const std::string text(hex);
    OPENSSL_free(hex);
    return text;
}

void getDnEntry(const X509_NAME* name, int nid, std::string& field)
{
    // Searching from -1 finds the first entry of that kind; later duplicates are ignored, and an
    // absent kind leaves field as it was.
    const int index = X509_NAME_get_index_by_NID(name, nid, -1);
    if (index < 0)
        return;
    OpenSslErrorStack::clear();
    const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, index);
    if (entry == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    const ASN1_STRING* data = X509_NAME_ENTRY_get_data(entry);
    if (data == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    field = toString(data);
}

DistinguishedName getName(const X509_NAME* name, const char* prefix)
{
    try {
        // Any failure inside, including one from toString, surfaces as TlsError through
        // debug::rethrow with the given prefix.
        return toDistinguishedName(name);
    } catch (const debug::Exception&) {
        debug::rethrow<TlsError>(prefix);
    }
}

base::Timestamp getTime(const ASN1_TIME* time, const char* missing, const char* prefix)
{
    if (time == nullptr)
        throw TlsError(missing, __FILE__, __LINE__);
    try {
        // Per Asn.h, a time before 1970 fails here, so such a certificate cannot be built at all.
        return toTimestamp(time);
    } catch (const debug::Exception&) {
        debug::rethrow<TlsError>(prefix);
    }
}

std::string getSignatureAlgorithm(const X509* x509)
{
    // This is the algorithm inside the signed part of the certificate, not the outer signature's
    // copy.
    const X509_ALGOR* algorithm = X509_get0_tbs_sigalg(x509);
    const ASN1_OBJECT* object = nullptr;
    if (algorithm != nullptr)
        X509_ALGOR_get0(&object, nullptr, nullptr, algorithm);
    if (object == nullptr)
        throw TlsError("certificate has no 'signature algorithm' field", __FILE__, __LINE__);
    try {
        return toString(object);
    } catch (const debug::Exception&) {
        debug::rethrow<TlsError>("certificate has an invalid 'signature algorithm' field");
    }
}

std::string getPublicKeyAlgorithm(X509* x509)
{
    X509_PUBKEY* key = X509_get_X509_PUBKEY(x509);
    if (key == nullptr)
        throw TlsError("certificate has no public key", __FILE__, __LINE__);
    ASN1_OBJECT* object = nullptr;
    X509_ALGOR* algorithm = nullptr;
    // X509_PUBKEY_get0_param reports success with 1; a zero, or a null object or algorithm, is
    // treated as a missing field.
    if (X509_PUBKEY_get0_param(&object, nullptr, nullptr, &algorithm, key) != 1 ||
        algorithm == nullptr || object == nullptr)
        throw TlsError("certificate has no 'public key algorithm' field", __FILE__, __LINE__);
    try {
        return toString(object);
    } catch (const debug::Exception&) {
        debug::rethrow<TlsError>("certificate has an invalid 'public key algorithm' field");
    }
}

std::vector<unsigned char> getPublicKey(const X509* x509)
{
    const ASN1_BIT_STRING* bits = X509_get0_pubkey_bitstr(x509);
    if (bits == nullptr)
        throw TlsError("certificate has no public key", __FILE__, __LINE__);
    try {
        // Only the key's bit string, not the whole encoded subjectPublicKeyInfo.
        return toVector(bits);
    } catch (const debug::Exception&) {
        debug::rethrow<TlsError>("certificate has an invalid public key");
    }
}

void freeNames(GENERAL_NAMES* names)
{
    // Frees the stack and every name in it.
    GENERAL_NAMES_free(names);
}

std::string getSubjectAltEmailAddress(const X509* x509)
{
    // Absent, undecodable and repeated extensions all decode to nothing.
    GENERAL_NAMES* names =
        static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(x509, NID_subject_alt_name, nullptr, nullptr));
    if (names == nullptr)
        return std::string();
    base::UniquePtr<GENERAL_NAMES> guard(names, base::make_destructor(names, &freeNames));
    // Names are checked in order and the first e-mail entry wins; if that one cannot be converted
    // the lookup throws instead of trying a later one.
    for (int i = 0; i < sk_GENERAL_NAME_num(names); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name == nullptr || name->type != GEN_EMAIL)
            continue;
        try {
            return toString(name->d.rfc822Name);
        } catch (const debug::Exception&) {
            debug::rethrow<TlsError>("certificate has an invalid subject alternative name");
        }
    }
    return std::string();
}

} // namespace

DistinguishedName toDistinguishedName(const X509_NAME* name)
{
    DistinguishedName dn;
    if (name == nullptr)
        return dn;
    // Only these seven attributes are kept; any other attribute of the name is dropped.
    getDnEntry(name, NID_pkcs9_emailAddress, dn.emailAddress);
    getDnEntry(name, NID_commonName, dn.commonName);
    getDnEntry(name, NID_organizationName, dn.organizationName);
    getDnEntry(name, NID_organizationalUnitName, dn.organizationalUnitName);
    getDnEntry(name, NID_localityName, dn.localityName);
    getDnEntry(name, NID_stateOrProvinceName, dn.stateOrProvinceName);
    getDnEntry(name, NID_countryName, dn.countryName);
    return dn;
}

// x509 is moved into its member before any field is read, so when a helper throws, the member's
// destructor frees the certificate.
CertificateImpl::CertificateImpl(base::UniquePtr<X509> x509_) : x509(std::move(x509_))
{
    X509* x = x509.get();
    // X509_get_version is zero-based: a version 3 certificate stores 2.
    version = static_cast<int32_t>(X509_get_version(x));
    serialNumber = getSerialNumber(x);
    subject = getName(X509_get_subject_name(x), "certificate has an invalid subject name");
    issuer = getName(X509_get_issuer_name(x), "certificate has an invalid issuer name");
    notBefore = getTime(X509_get0_notBefore(x), "certificate has no 'valid not before' field",
                        "certificate has an invalid 'valid not before' field");
    notAfter = getTime(X509_get0_notAfter(x), "certificate has no 'valid not after' field",
                       "certificate has an invalid 'valid not after' field");
    signatureAlgorithm = getSignatureAlgorithm(x);
    publicKeyAlgorithm = getPublicKeyAlgorithm(x);
    publicKey = getPublicKey(x);
    subjectAltEmailAddress = getSubjectAltEmailAddress(x);
}

CertificateImpl::~CertificateImpl() = default;

} // namespace ssl
} // namespace tamrix
