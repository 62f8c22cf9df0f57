// The DNS questions of an SPF evaluation. Every one goes through the
// resolver front end's typed resolution with CNAME chains followed and no
// search list; addresses are asked in the client's family (A for an IPv4
// client, AAAA for an IPv6 one). Given the resolver and the name; produces
// the records of the name. Failures are the resolver's: net::NameNotFound
// for a name without records of the type, debug::InvalidArgumentException
// for a name it refuses ("bad name: …"), net::OperationTimedOut,
// dns::AresError and the other net::ResolverExceptions; the callers map
// them.
#pragma once

#include "libdns/DnsValues.h"
#include "libdns/Resolver.h"
#include "libdns/ResolverFlags.h"
#include "libnet/IpAddress.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace spf {

// The most MX hosts or PTR names one term looks at (RFC 4408 10.1).
const std::uint32_t MAX_NAME_LOOKUPS = 10;

// The text of the TemporaryError of a failed lookup.
extern const char* const DNS_LOOKUP_ERROR;

template <class T>
std::vector<T> lookup(dns::Resolver& resolver, const std::string& name)
{
    std::vector<T> values;
    resolver.resolve<T>(name, &values, nullptr, nullptr, nullptr, dns::ResolverFlagSet(dns::FOLLOW_CNAMES));
    return values;
}

std::vector<net::IpAddress> lookupAddresses(dns::Resolver& resolver, const std::string& name,
                                            const net::IpAddress& client);

} // namespace spf
} // namespace tamrix
