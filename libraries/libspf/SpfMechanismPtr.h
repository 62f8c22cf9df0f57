// The mechanism "ptr": matches when one of the client's first ten PTR
// names (in the resolver's order) is the target domain or lies below it
// and resolves back to the client address (its addresses in the client's
// family hold the client's). Counts itself, then asks DNS; the names
// outside the target domain are not looked up.
//
// Given the counter and the resolver (which must outlive it) and the
// target domain text; the constructor throws PermanentError "invalid
// domain <text> in 'ptr' term". match: any failure of the PTR lookup is no
// match, and a name whose addresses cannot be looked up is skipped; only
// the counter's PermanentError leaves it.
#pragma once

#include "libnet/DomainScope.h"
#include "libspf/SpfMechanism.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class LookupCounter;

class SpfMechanismPtr : public SpfMechanism {
public:
    SpfMechanismPtr(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain);

    bool match(const net::IpAddress& client) override;

private:
    LookupCounter& m_counter;
    dns::Resolver& m_resolver;
    // The target domain, for itself and every name below it.
    net::DomainScope<bool> m_scope;
};

} // namespace spf
} // namespace tamrix
