/*
 * Fills the impl's X509_STORE through OpenSSL lookups and verifies chains against it. Each load
 * clears the error stack, adds or reuses a lookup for its method and sends it one control command;
 * failures become TlsError from the queued errors. verify builds a fresh X509_STORE_CTX per call
 * from the shared store.
 */
#include "libssl/CertificateStore.h"

#include "libio/IoException.h"
#include "libio/posix/DiskFilesystem.h"
#include "libssl/Certificate.h"
#include "libssl/CertificateImpl.h"
#include "libssl/CertificateStoreImpl.h"
#include "libssl/OpenSslErrorStack.h"
#include "libssl/SslLibrary.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace tamrix {
namespace ssl {

namespace {

struct SslInit {
    SslInit() { SslLibrary::init(); }
} s_sslInit;

void freeStack(STACK_OF(X509)* stack)
{
    // The certificates belong to the chain's Certificate objects.
    sk_X509_free(stack);
}

void checkExists(const io::Path& path, const char* what)
{
    if (!io::DiskFilesystem::instance().exists(path))
        throw io::IoException(std::string(what) + " `" + path.toString() + "'", __FILE__, __LINE__);
}

X509_LOOKUP* addLookup(X509_STORE* store, X509_LOOKUP_METHOD* method)
{
    OpenSslErrorStack::clear();
    // OpenSSL returns the lookup a store already has for the same method, so repeated loads of one
    // kind share one lookup.
    X509_LOOKUP* lookup = X509_STORE_add_lookup(store, method);
    if (lookup == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    return lookup;
}

void control(X509_LOOKUP* lookup, int command, const std::string& argument)
{
    OpenSslErrorStack::clear();
    if (X509_LOOKUP_ctrl(lookup, command, argument.c_str(), X509_FILETYPE_PEM, nullptr) == 0)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
}

} // namespace

CertificateStore::CertificateStore() : m_impl(base::make_unique<CertificateStoreImpl>())
{
}

CertificateStore::~CertificateStore() = default;

base::SharedPtr<CertificateStore> CertificateStore::create()
{
    return base::make_shared<CertificateStore>();
}

void CertificateStore::loadString(const std::string& pem)
{
    X509_LOOKUP* lookup = addLookup(m_impl->store.get(), X509_LOOKUP_string());
    // Handled by the ctrl of X509_LOOKUP_string, so a second call with the same text adds nothing
    // and therefore throws.
    control(lookup, X509_L_FILE_LOAD, pem);
}

void CertificateStore::loadFile(const io::Path& path)
{
    checkExists(path, "invalid path to certificate file");
    X509_LOOKUP* lookup = addLookup(m_impl->store.get(), X509_LOOKUP_file());
    control(lookup, X509_L_FILE_LOAD, path.toString());
}

void CertificateStore::loadDirectory(const io::Path& path)
{
    checkExists(path, "invalid path to certificate directory");
    // The path is recorded only after OpenSSL took it, so a failed add can be retried.
    if (m_directories.count(path) != 0)
        return;
    X509_LOOKUP* lookup = addLookup(m_impl->store.get(), X509_LOOKUP_hash_dir());
    control(lookup, X509_L_ADD_DIR, path.toString());
    m_directories.insert(path);
}

bool CertificateStore::verify(const std::list<Certificate>& chain, TlsParty party,
                              unsigned int depth) const
{
    OpenSslErrorStack::clear();
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    if (untrusted == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<STACK_OF(X509)> stackGuard(untrusted, base::make_destructor(untrusted, &freeStack));
    if (chain.empty())
        throw TlsError("empty certificate chain", __FILE__, __LINE__);
    std::list<Certificate>::const_iterator it = chain.begin();
    // The first certificate is the one verified; the rest only help OpenSSL build the path, so
    // their order does not matter.
    X509* target = it->impl().x509.get();
    for (++it; it != chain.end(); ++it) {
        // The stack takes no references: the certificates stay alive through chain for the whole
        // call.
        if (sk_X509_push(untrusted, it->impl().x509.get()) <= 0)
            throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    }
    X509_STORE_CTX* context = X509_STORE_CTX_new();
    if (context == nullptr)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    base::UniquePtr<X509_STORE_CTX> contextGuard(context,
                                                 base::make_destructor(context, &X509_STORE_CTX_free));
    if (X509_STORE_CTX_init(context, m_impl->store.get(), target, untrusted) != 1)
        throw OpenSslErrorStack().toTlsError(__FILE__, __LINE__);
    // party names the role of the certificate's holder: a server's certificate is checked for the
    // server purpose.
    if (party == TLS_SERVER) {
        X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_SERVER);
        X509_STORE_CTX_set_default(context, "ssl_server");
    } else {
        X509_STORE_CTX_set_purpose(context, X509_PURPOSE_SSL_CLIENT);
        X509_STORE_CTX_set_default(context, "ssl_client");
    }
    // One more than depth because verify_callback rejects an error depth at or past the limit.
    // Depth 1 gives limit 2, allowing the holder at 0 and one CA at 1, while a second CA at 2
    // fails.
    X509_VERIFY_PARAM_set_depth(X509_STORE_CTX_get0_param(context), static_cast<int>(depth) + 1);
    // A chain that fails verification, or any negative result, gives false rather than an
    // exception.
    return X509_verify_cert(context) == 1;
}

bool CertificateStore::verify(Certificate certificate, TlsParty party, unsigned int depth) const
{
    return verify(std::list<Certificate>(1, certificate), party, depth);
}

} // namespace ssl
} // namespace tamrix
