/*
 * Owns the X509_STORE with its depth-checking verify callback and supplies a lookup method whose
 * only control command loads certificates from PEM text. The method is created once and shared by
 * every store. Its ctrl parses the text and adds certificates directly to the lookup's store.
 */
#include "libssl/CertificateStoreImpl.h"

#include "libdebug/Assert.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <cstring>

namespace tamrix {
namespace ssl {

namespace {

// OpenSSL 3 accepts a certificate that its store holds already; the
// string loader must stop there all the same.
bool holds(X509_STORE* store, X509* x509)
{
    bool found = false;
    // The lock keeps the object list steady while other threads' lookups may add to it; if locking
    // fails, the certificate counts as not held.
    if (X509_STORE_lock(store) != 1)
        return false;
    STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
    for (int i = 0; !found && i < sk_X509_OBJECT_num(objects); ++i) {
        X509* held = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
        found = held != nullptr && X509_cmp(held, x509) == 0;
    }
    X509_STORE_unlock(store);
    return found;
}

int ctrl(X509_LOOKUP* lookup, int command, const char* text, long, char**)
{
    if (command != X509_L_FILE_LOAD || text == nullptr)
        return 0;
    BIO* bio = BIO_new_mem_buf(text, static_cast<int>(std::strlen(text)));
    if (bio == nullptr)
        return 0;
    X509_STORE* store = X509_LOOKUP_get_store(lookup);
    int added = 0;
    for (;;) {
        X509* x509 = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        if (x509 == nullptr)
            break;
        // With text A, B, C and B already held, A is added, reading stops at B and C is never
        // read; the result is still 1. Loading the same text twice gives 0 the second time.
        const bool refused = holds(store, x509) || X509_STORE_add_cert(store, x509) != 1;
        // The store keeps its own reference.
        X509_free(x509);
        if (refused)
            break;
        ++added;
    }
    BIO_free_all(bio);
    return added > 0 ? 1 : 0;
}

X509_LOOKUP_METHOD* makeStringMethod()
{
    X509_LOOKUP_METHOD* method = X509_LOOKUP_meth_new("Load string into cache");
    TAMRIX_ASSERT(method != nullptr);
    X509_LOOKUP_meth_set_ctrl(method, &ctrl);
    return method;
}

} // namespace

CertificateStoreImpl::CertificateStoreImpl()
{
    X509_STORE* created = X509_STORE_new();
    if (created != nullptr)
        store = base::UniquePtr<X509_STORE>(created, base::make_destructor(created, &X509_STORE_free));
    TAMRIX_ASSERT(!store.empty());
    // Set on the store so that every context initialized from it uses the callback.
    X509_STORE_set_verify_cb(store.get(), &CertificateStoreImpl::verify_callback);
}

CertificateStoreImpl::~CertificateStoreImpl() = default;

int CertificateStoreImpl::verify_callback(int ok, X509_STORE_CTX* context)
{
    const int limit = X509_VERIFY_PARAM_get_depth(X509_STORE_CTX_get0_param(context));
    // A negative limit means none was set, so the check is skipped; otherwise ok is passed through
    // unchanged.
    if (limit >= 0 && X509_STORE_CTX_get_error_depth(context) >= limit) {
        X509_STORE_CTX_set_error(context, X509_V_ERR_CERT_CHAIN_TOO_LONG);
        return 0;
    }
    return ok;
}

X509_LOOKUP_METHOD* X509_LOOKUP_string()
{
    // Lives for the process: stores compare lookup methods by address.
    static X509_LOOKUP_METHOD* const STRING_METHOD = makeStringMethod();
    return STRING_METHOD;
}

} // namespace ssl
} // namespace tamrix
