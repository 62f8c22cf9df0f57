// The mechanism "exists": matches when the target domain has an A record,
// whatever the client's family. Counts itself, then asks DNS; a name that
// does not exist or has no A record is no match, as is a name DNS cannot
// carry.
//
// Given the counter and the resolver (which must outlive it) and the
// target domain text; the constructor throws PermanentError "invalid
// domain <text> in 'exists' term". match throws the counter's
// PermanentError, and TemporaryError "DNS lookup error or DNS query
// timeout" for any other failure of the lookup (server failure, time-out),
// as "a" and "mx" do.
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
