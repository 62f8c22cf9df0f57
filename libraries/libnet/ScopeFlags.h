// The match flags of the domain and e-mail address scopes, used as
// base::BitFlags sets: which kinds of entries a lookup may meet. Given flag
// sets, produces the domain flags that an address lookup hands on to its
// domain part. Nothing fails here.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace net {

enum DomainScopeFlags {
    MATCH_EXACT = 0,      // the named domain itself
    MATCH_SUBDOMAINS = 1, // every domain below it, not the domain itself
};

enum AddressScopeFlags {
    MATCH_ADDRESS = 0,           // the whole address
    MATCH_LOCALPART = 1,         // the local part alone
    MATCH_DOMAIN = 2,            // the address's domain itself
    MATCH_DOMAIN_SUBDOMAINS = 3, // entries for a parent domain of the address's domain
};

base::BitFlags<DomainScopeFlags> operator|(DomainScopeFlags a, DomainScopeFlags b);
base::BitFlags<AddressScopeFlags> operator|(AddressScopeFlags a, AddressScopeFlags b);

// Inline, so that tables built at start-up in other files may use them.
inline const base::BitFlags<DomainScopeFlags> MATCH_BOTH = MATCH_EXACT | MATCH_SUBDOMAINS;
inline const base::BitFlags<AddressScopeFlags> MATCH_ALL =
    MATCH_ADDRESS | MATCH_LOCALPART | MATCH_DOMAIN | MATCH_DOMAIN_SUBDOMAINS;

// MATCH_DOMAIN becomes MATCH_EXACT, MATCH_DOMAIN_SUBDOMAINS becomes
// MATCH_SUBDOMAINS; the other members are dropped.
base::BitFlags<DomainScopeFlags> toDomainScopeMode(base::BitFlags<AddressScopeFlags> flags);

} // namespace net
} // namespace tamrix
