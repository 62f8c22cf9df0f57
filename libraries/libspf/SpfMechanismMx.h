// The mechanism "mx": matches when an address in the client's family of
// one of the target domain's first ten MX hosts (in the resolver's order)
// covers the client under the prefix length of that family, as for "a".
// Counts itself once, then looks up the MX records and every host's
// addresses before it tests the client.
//
// Given the counter and the resolver (which must outlive it), the target
// domain text and the prefix-length texts as written. The constructor
// throws PermanentError "invalid domain <text> in 'mx' term" or "invalid
// CIDR in 'mx' term". match: a domain without MX records, or a host
// without addresses, contributes nothing, as does a name the resolver
// refuses as a bad name; any other DNS failure is TemporaryError "DNS
// lookup error or DNS query timeout"; the counter's PermanentError passes.
#pragma once

#include "libnet/DomainName.h"
#include "libspf/SpfMechanism.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class LookupCounter;

class SpfMechanismMx : public SpfMechanism {
public:
    SpfMechanismMx(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain,
                   const std::string& prefix = std::string(), const std::string& prefix6 = std::string());

    bool match(const net::IpAddress& client) override;

private:
    LookupCounter& m_counter;
    dns::Resolver& m_resolver;
    net::DomainName m_domain;
    std::uint8_t m_prefix;
    std::uint8_t m_prefix6;
};

} // namespace spf
} // namespace tamrix
