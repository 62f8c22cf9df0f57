// The mechanism "exists": matches when the target domain has an A record,
// whatever the client's family. Counts itself, then asks DNS; any failure
// of the lookup is no match.
//
// Given the counter and the resolver (which must outlive it) and the
// target domain text; the constructor throws PermanentError "invalid
// domain <text> in 'exists' term". Only the counter's PermanentError
// leaves match.
#pragma once

#include "libnet/DomainName.h"
#include "libspf/SpfMechanism.h"

#include <string>

namespace tamrix {
namespace dns {
class Resolver;
}

namespace spf {

class LookupCounter;

class SpfMechanismExists : public SpfMechanism {
public:
    SpfMechanismExists(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain);

    bool match(const net::IpAddress& client) override;

private:
    LookupCounter& m_counter;
    dns::Resolver& m_resolver;
    net::DomainName m_domain;
};

} // namespace spf
} // namespace tamrix
