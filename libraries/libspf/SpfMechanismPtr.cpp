/*
 * Asks for the PTR names of the client's reverse name and keeps at most MAX_NAME_LOOKUPS of them,
 * in the resolver's order. Each kept name inside m_scope is resolved, and its addresses must
 * include the client exactly. The first name that resolves back ends the search with a match. Each
 * DNS failure counts as no match, never as an error.
 */
#include "libspf/SpfMechanismPtr.h"

#include "libdebug/Exception.h"
#include "libdns/Resolver.h"
#include "libspf/DnsLookups.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"

#include <vector>

namespace tamrix {
namespace spf {

SpfMechanismPtr::SpfMechanismPtr(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain)
    : m_counter(counter), m_resolver(resolver)
{
    // Only whether a name falls inside the scope is used; the stored false is never read.
    m_scope.set(targetDomain(domain, "ptr"), false, net::MATCH_BOTH);
}

bool SpfMechanismPtr::match(const net::IpAddress& client)
{
    m_counter.inc();
    std::vector<dns::Ptr> names;
    try {
        names = lookup<dns::Ptr>(m_resolver, dns::Resolver::reverseName(client));
    } catch (const debug::Exception&) {
        // Even a server failure is no match here, unlike in a and mx.
        return false;
    }
    // Names past the cap are never checked, even if they would resolve back.
    if (names.size() > MAX_NAME_LOOKUPS)
        names.resize(MAX_NAME_LOOKUPS);
    for (const dns::Ptr& name : names) {
        try {
            // A name outside the target domain costs no address lookup. A PTR name that is no
            // valid DomainName throws and is skipped by the handler below.
            if (!m_scope.match(net::DomainName(name.name), net::MATCH_BOTH).isSet())
                continue;
            for (const net::IpAddress& address : lookupAddresses(m_resolver, name.name, client)) {
                // Exact equality: the name must give back the client's own address, not merely one
                // in its network.
                if (address == client)
                    return true;
            }
        } catch (const debug::Exception&) {
            // This name is skipped.
        }
    }
    return false;
}

} // namespace spf
} // namespace tamrix
