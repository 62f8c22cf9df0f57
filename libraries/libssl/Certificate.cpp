/*
 * Turns PEM text or a PEM file into a shared CertificateImpl and serves every field from it. Both
 * builders clear OpenSSL's error stack, open a BIO that a guard frees, and hand it to
 * readCertificate. readCertificate passes ownership of the parsed X509 to CertificateImpl, so the
 * object is freed even when reading a field throws. The accessors do no OpenSSL work: each returns
 * a reference into the shared implementation, valid while any Certificate sharing it lives.
 */
#include "libssl/Certificate.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"
#include "libssl/CertificateImpl.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/SslLibrary.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <utility>

namespace tamrix {
namespace ssl {

namespace {

// Runs SslLibrary::init during this file's static initialization, before any certificate here can
// be built.
struct SslInit {
    SslInit() { SslLibrary::init(); }
} s_sslInit;

// Reads the first certificate of the BIO, which the caller owns.
base::SharedPtr<const CertificateImpl> readCertificate(BIO* bio)
{
    X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    // A null result takes its message from the errors OpenSSL queued during the read, which is why
    // both callers clear the stack first.
    if (x509 == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<X509> owned(x509, base::make_destructor(x509, &X509_free));
    return base::make_shared<const CertificateImpl>(std::move(owned));
}

base::SharedPtr<const CertificateImpl> fromPem(const std::string& pem)
{
    OpenSslErrorStack::clear();
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<BIO> guard(bio, base::make_destructor(bio, &BIO_free_all));
    return readCertificate(bio);
}

base::SharedPtr<const CertificateImpl> fromFile(const io::Path& path)
{
    // Checked first so that a missing file raises io::IoException rather than whatever OpenSSL
    // would report.
    if (!io::DiskFilesystem::instance().exists(path))
        throw io::IoException("invalid path to certificate `" + path.toString() + "'", __FILE__,
                              __LINE__);
    OpenSslErrorStack::clear();
    BIO* bio = BIO_new_file(path.toString().c_str(), "r");
    if (bio == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<BIO> guard(bio, base::make_destructor(bio, &BIO_free_all));
    return readCertificate(bio);
}

} // namespace

Certificate::Certificate(const base::SharedPtr<const CertificateImpl>& impl) : m_impl(impl)
{
    // A Certificate never holds an empty implementation, so the accessors dereference m_impl
    // without checks.
    TAMRIX_ASSERT(!m_impl.empty());
}

Certificate::Certificate(const std::string& pem) : m_impl(fromPem(pem))
{
}

Certificate::Certificate(const io::Path& path) : m_impl(fromFile(path))
{
}

void Certificate::swap(Certificate& other)
{
    m_impl.swap(other.m_impl);
}

int32_t Certificate::version() const
{
    return m_impl->version;
}

const std::string& Certificate::serialNumber() const
{
    return m_impl->serialNumber;
}

const DistinguishedName& Certificate::subject() const
{
    return m_impl->subject;
}

const DistinguishedName& Certificate::issuer() const
{
    return m_impl->issuer;
}

const base::Timestamp& Certificate::notBefore() const
{
    return m_impl->notBefore;
}

const base::Timestamp& Certificate::notAfter() const
{
    return m_impl->notAfter;
}

const std::string& Certificate::signatureAlgorithm() const
{
    return m_impl->signatureAlgorithm;
}

const std::string& Certificate::publicKeyAlgorithm() const
{
    return m_impl->publicKeyAlgorithm;
}

const std::vector<unsigned char>& Certificate::publicKey() const
{
    return m_impl->publicKey;
}

const std::string& Certificate::subjectAltEmailAddress() const
{
    return m_impl->subjectAltEmailAddress;
}

} // namespace ssl
} // namespace tamrix
