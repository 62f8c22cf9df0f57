/*
 * Builds flag sets from pairs of enum members and maps address-scope flags onto the domain-scope
 * flags that a lookup hands on to its domain part.
 */
#include "libnet/ScopeFlags.h"

namespace tamrix {
namespace net {

base::BitFlags<DomainScopeFlags> operator|(DomainScopeFlags a, DomainScopeFlags b)
{
    base::BitFlags<DomainScopeFlags> flags(a);
    flags.set(b);
    return flags;
}

base::BitFlags<AddressScopeFlags> operator|(AddressScopeFlags a, AddressScopeFlags b)
{
    base::BitFlags<AddressScopeFlags> flags(a);
    flags.set(b);
    return flags;
}

base::BitFlags<DomainScopeFlags> toDomainScopeMode(base::BitFlags<AddressScopeFlags> flags)
{
    base::BitFlags<DomainScopeFlags> mode;
    // Each domain member is set only when its address counterpart is set, so MATCH_ADDRESS or
    // MATCH_LOCALPART alone gives an empty set.
    if (flags.isSet(MATCH_DOMAIN))
        mode.set(MATCH_EXACT);
    if (flags.isSet(MATCH_DOMAIN_SUBDOMAINS))
        mode.set(MATCH_SUBDOMAINS);
    return mode;
}

} // namespace net
} // namespace tamrix
