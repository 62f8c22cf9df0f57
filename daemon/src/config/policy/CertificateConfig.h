// The configuration's trust stores for client certificates, one per domain
// pattern, and a default store (under the root) for every domain without one
// of its own. Given certificate files and hashed certificate directories
// under domain patterns while the configuration is read, and afterwards a
// name (a recipient's domain); produces the store of the name's own pattern
// or of the nearest parent's sub-domain pattern, else the default store.
// Copies share the stores. Loading passes the store's failures on (a
// missing path is io::IoException, what OpenSSL refuses ssl::TlsError); a
// name with an empty label throws debug::InvalidArgumentException "empty
// subdomain". A flag outside the two domain flags is the assertion failure
// "invalid domain name pattern". Loaded on one thread, then only read: any
// number of threads may look up and verify.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/SharedPtr.h"
#include "libio/Path.h"
#include "libnet/DomainName.h"
#include "libnet/DomainScope.h"
#include "libnet/ScopeFlags.h"
#include "libssl/CertificateStore.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class CertificateConfig {
public:
    using Store = base::SharedPtr<ssl::CertificateStore>;
    using DomainFlags = base::BitFlags<net::DomainScopeFlags>;

    // One empty default store under the root, for both domain flags.
    CertificateConfig();

    // Into the default store; without flags, the domain's own store and the
    // store of its sub-domains.
    void loadFile(const io::Path& path);
    void loadFile(const io::Path& path, const net::DomainName& domain);
    void loadFile(const io::Path& path, const net::DomainName& domain, DomainFlags flags);
    void loadDirectory(const io::Path& path);
    void loadDirectory(const io::Path& path, const net::DomainName& domain);
    void loadDirectory(const io::Path& path, const net::DomainName& domain, DomainFlags flags);

    Store getCertificates(const std::string& name) const;

private:
    // The store for each pattern, created empty when missing.
    template <class Load>
    void load(const net::DomainName& domain, DomainFlags flags, Load load);

    net::DomainScope<Store> m_stores;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
