#include "config/policy/LocalDomainConfig.h"

#include "config/policy/ScopeLookup.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

void LocalDomainConfig::addLocalDomain(const net::DomainName& domain)
{
    addLocalDomain(domain, net::MATCH_BOTH);
}

void LocalDomainConfig::addLocalDomain(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags)
{
    forEachPattern(m_domains, domain, flags, [](bool& local) { local = true; });
}

bool LocalDomainConfig::isLocalDomain(const net::DomainName& domain) const
{
    // An empty store finds nothing: no domain is local until one is
    // configured.
    return m_domains.match(domain, net::MATCH_BOTH).isSet();
}

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
