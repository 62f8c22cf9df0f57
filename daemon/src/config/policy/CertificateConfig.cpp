/*
 * Keeps one shared trust store per domain pattern, plus a default one under ANY_DOMAIN. Loading
 * walks the patterns the flags select, creates a store for any pattern that still has none, and
 * loads the certificates into it. getCertificates returns the store that the domain lookup picks.
 */
#include "config/policy/CertificateConfig.h"

#include "config/policy/ScopeLookup.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

CertificateConfig::CertificateConfig()
{
    // This root entry is what lets every later lookup find a store.
    m_stores.set(net::ANY_DOMAIN, ssl::CertificateStore::create(), net::MATCH_BOTH);
}

template <class Load>
void CertificateConfig::load(const net::DomainName& domain, DomainFlags flags, Load load)
{
    forEachPattern(m_stores, domain, flags, [&](Store& store) {
        if (store.empty())
            store = ssl::CertificateStore::create();
        load(*store);
    });
}

void CertificateConfig::loadFile(const io::Path& path)
{
    loadFile(path, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void CertificateConfig::loadFile(const io::Path& path, const net::DomainName& domain)
{
    loadFile(path, domain, net::MATCH_BOTH);
}

void CertificateConfig::loadFile(const io::Path& path, const net::DomainName& domain, DomainFlags flags)
{
    load(domain, flags, [&](ssl::CertificateStore& store) { store.loadFile(path); });
}

void CertificateConfig::loadDirectory(const io::Path& path)
{
    loadDirectory(path, net::ANY_DOMAIN, net::MATCH_BOTH);
}

void CertificateConfig::loadDirectory(const io::Path& path, const net::DomainName& domain)
{
    loadDirectory(path, domain, net::MATCH_BOTH);
}

void CertificateConfig::loadDirectory(const io::Path& path, const net::DomainName& domain, DomainFlags flags)
{
    load(domain, flags, [&](ssl::CertificateStore& store) { store.loadDirectory(path); });
}

CertificateConfig::Store CertificateConfig::getCertificates(const std::string& name) const
{
    const base::Maybe<Store> store = m_stores.match(net::DomainName(name), net::MATCH_BOTH);
    // The root's default store answers every name.
    TAMRIX_ASSERT(store.isSet());
    return store.value();
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
