// A trust store of CA certificates over an OpenSSL store. Filled from PEM
// text, PEM files (certificates and revocation lists) and hashed
// certificate directories (read by OpenSSL on demand, as made by
// `openssl rehash`), it answers whether a chain (the holder's certificate
// first, untrusted intermediates in any order) leads within a depth limit
// to a certificate of the store, for the holder's TLS role. A missing path
// throws io::IoException; OpenSSL's failures while loading throw TlsError
// (certificates added before stay). verify throws only for an empty chain
// and for OpenSSL's resource failures; a chain that does not verify is
// false. Loading belongs before the store is shared; verify may run on
// several threads at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libio/Path.h"
#include "libssl/TlsParty.h"

#include <list>
#include <set>
#include <string>

namespace tamrix {
namespace ssl {

class Certificate;
class CertificateStoreImpl;

class CertificateStore {
public:
    CertificateStore();
    ~CertificateStore();
    CertificateStore(const CertificateStore&) = delete;
    CertificateStore& operator=(const CertificateStore&) = delete;

    static base::SharedPtr<CertificateStore> create();

    // Every certificate of the text, up to the first one the store holds
    // already; text after a NUL byte is not read. Throws when none is added.
    void loadString(const std::string& pem);
    void loadFile(const io::Path& path);
    // A directory already added is not added again.
    void loadDirectory(const io::Path& path);

    // At most depth CA certificates may stand above the holder's.
    bool verify(const std::list<Certificate>& chain, TlsParty party, unsigned int depth) const;
    bool verify(Certificate certificate, TlsParty party, unsigned int depth) const;

    const CertificateStoreImpl& impl() const { return *m_impl; }

private:
    base::UniquePtr<CertificateStoreImpl> m_impl;
    std::set<io::Path> m_directories;
};

} // namespace ssl
} // namespace tamrix
