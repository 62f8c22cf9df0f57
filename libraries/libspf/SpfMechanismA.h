// The mechanism "a": matches when an address of the target domain in the
// client's family, under the prefix length of that family (IPv4: the
// first length, 32 when none is written; IPv6: the second, 128 when none
// is written), covers the client. Counts itself, then asks DNS.
//
// Given the counter and the resolver (which must outlive it), the target
// domain text and the prefix-length texts as written. The constructor
// throws PermanentError "invalid domain <text> in 'a' term" or "invalid
// CIDR in 'a' term". match: a name without addresses, or one the resolver
// refuses as a bad name, is no match; any other DNS failure is
// TemporaryError "DNS lookup error or DNS query timeout"; the counter's
// PermanentError passes.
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

class SpfMechanismA : public SpfMechanism {
public:
    SpfMechanismA(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain,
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
