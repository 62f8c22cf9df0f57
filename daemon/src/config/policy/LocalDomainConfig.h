// The configuration's local domains: domain patterns (a domain itself, every
// domain below it, or both). Given the patterns while the configuration is
// read, and afterwards a domain; answers whether it is local: the domain's
// own pattern or a sub-domain pattern of one of its parents, up to the root.
// A store without any pattern answers false for every domain, so that a
// configuration without local domains never lets recipients pass as local.
// A flag outside the two domain flags is the assertion failure "invalid
// domain name pattern"; looking up never fails. Filled on one thread, then
// only read: any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/DomainScope.h"
#include "libnet/ScopeFlags.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class LocalDomainConfig {
public:
    // Without flags: the domain and every domain below it.
    void addLocalDomain(const net::DomainName& domain);
    void addLocalDomain(const net::DomainName& domain, base::BitFlags<net::DomainScopeFlags> flags);

    bool isLocalDomain(const net::DomainName& domain) const;

private:
    net::DomainScope<bool> m_domains;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
