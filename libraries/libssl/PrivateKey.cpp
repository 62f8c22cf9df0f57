/*
 * Loads a PEM private key into a shared implementation and checks it against a certificate. Each
 * OpenSSL step clears the thread's queue first, so a thrown TlsError carries only that step's
 * errors.
 */
#include "libssl/PrivateKey.h"

#include "libio/IoException.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateImpl.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/PrivateKeyImpl.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <utility>

namespace tamrix {
namespace ssl {

PrivateKey::PrivateKey() = default;

PrivateKey::PrivateKey(const io::Path& path)
{
    // The existence check comes first so that a missing file gives an IoException rather than an
    // OpenSSL error.
    if (!io::DiskFilesystem::instance().exists(path))
        throw io::IoException("invalid path to private key `" + path.toString() + "'", __FILE__,
                              __LINE__);
    OpenSslErrorStack::clear();
    BIO* bio = BIO_new_file(path.toString().c_str(), "r");
    if (bio == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    // The guard frees the file handle on every path, including the throw below.
    base::UniquePtr<BIO> guard(bio, base::make_destructor(bio, &BIO_free_all));
    // No pass-phrase callback or user data is passed here.
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    if (key == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<EVP_PKEY> owned(key, base::make_destructor(key, &EVP_PKEY_free));
    m_impl = base::make_shared<PrivateKeyImpl>(std::move(owned));
}

void PrivateKey::swap(PrivateKey& other)
{
    m_impl.swap(other.m_impl);
}

EVP_PKEY* PrivateKey::key() const
{
    return m_impl.empty() ? nullptr : m_impl->key.get();
}

bool PrivateKey::matches(const Certificate& certificate) const
{
    if (m_impl.empty())
        return false;
    // Only a result of 1 counts as a match; any other result, an error included, gives false.
    const bool matching = X509_check_private_key(certificate.impl().x509.get(), m_impl->key.get()) == 1;
    // A mismatch is an answer here, not an error for the next caller.
    OpenSslErrorStack::clear();
    return matching;
}

} // namespace ssl
} // namespace tamrix
