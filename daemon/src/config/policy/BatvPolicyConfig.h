// The configuration's BATV policy: which recipients demand a valid BATV tag
// on bounces. Given domain patterns with their policy, excluded recipients
// and excluded client networks while the configuration is read, and
// afterwards a client, sender and recipient; answers BATV_ENFORCED or
// BATV_OPTIONAL. While no domain is configured BATV applies to every
// recipient; a recipient that is itself a "prvs=" tagged address of an
// enabled domain is always enforced (its tag did not validate). A recipient
// domain with an empty label throws debug::InvalidArgumentException "empty
// subdomain" once a domain is configured. A flag outside the two domain flags
// is the assertion failure "invalid domain name pattern". Filled on one
// thread, then only read: any number of threads may look up.
#pragma once

#include "libbase/BitFlags.h"
#include "libnet/DomainName.h"
#include "libnet/DomainScope.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/Netmask.h"
#include "libnet/ScopeFlags.h"
#include "policy/BatvPolicy.h"

#include <set>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {

class BatvPolicyConfig {
public:
    using BatvPolicy = sorvane::policy::BatvPolicy;

    // Without flags: the domain and every domain below it. Storing a pattern
    // again replaces its policy.
    void addDomain(const net::DomainName& domain, BatvPolicy policy);
    void addDomain(const net::DomainName& domain, BatvPolicy policy, base::BitFlags<net::DomainScopeFlags> flags);
    // Compared exactly: the local part's letter case matters.
    void excludeRecipient(const net::EmailAddress& recipient);
    void excludeClient(const net::Netmask& network);

    // True while no domain is configured, else whether a pattern matches.
    bool isBatvEnabled(const net::EmailAddress& recipient) const;
    // Whether the most specific matching pattern is optional.
    bool isBatvOptional(const net::EmailAddress& recipient) const;
    bool isExcludedRecipient(const net::EmailAddress& recipient) const;
    bool isExcludedClient(const net::IpAddress& client) const;

    // The sender is not consulted.
    BatvPolicy getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                             const net::EmailAddress& recipient) const;

private:
    net::DomainScope<BatvPolicy> m_domains;
    std::set<net::EmailAddress> m_excludedRecipients;
    net::IpAddressScope<bool> m_excludedClients;
    // Whether any domain pattern was stored.
    bool m_hasDomains = false;
};

} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
