/*
 * Gathers into one list the addresses of the MX hosts, under a single count, and tests that list
 * with covers as the a mechanism does. Two nested try blocks sort the failures: a missing domain
 * ends the match, and a host that is missing or unusable only drops its own share. Any other
 * failure of the MX lookup or of a host lookup reaches the outer handler and becomes
 * TemporaryError.
 */
#include "libspf/SpfMechanismMx.h"

#include "libdebug/Exception.h"
#include "libnet/NameNotFound.h"
#include "libspf/DnsLookups.h"
#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"

#include <vector>

namespace tamrix {
namespace spf {

SpfMechanismMx::SpfMechanismMx(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain,
                               const std::string& prefix, const std::string& prefix6)
    : m_counter(counter),
      m_resolver(resolver),
      m_domain(targetDomain(domain, "mx")),
      m_prefix(prefixLength(prefix, "mx", 32)),
      m_prefix6(prefixLength(prefix6, "mx", 128))
{
}

bool SpfMechanismMx::match(const net::IpAddress& client)
{
    // One count covers the MX lookup and every host lookup after it.
    m_counter.inc();
    std::vector<net::IpAddress> addresses;
    try {
        std::vector<dns::Mx> hosts;
        try {
            hosts = lookup<dns::Mx>(m_resolver, m_domain.toString());
        } catch (const net::NameNotFound&) {
            // The domain has no MX records, so there is nothing to cover the client.
            return false;
        }
        // Hosts past the cap are dropped without a lookup: a domain with 15 MX hosts costs at most
        // MAX_NAME_LOOKUPS address lookups.
        if (hosts.size() > MAX_NAME_LOOKUPS)
            hosts.resize(MAX_NAME_LOOKUPS);
        for (const dns::Mx& host : hosts) {
            try {
                // A host that fails for another reason, such as a server failure, discards the
                // addresses already gathered, because the whole match becomes TemporaryError.
                for (const net::IpAddress& address : lookupAddresses(m_resolver, host.exchange, client))
                    addresses.push_back(address);
            } catch (const net::NameNotFound&) {
                // This host contributes nothing.
            } catch (const debug::InvalidArgumentException&) {
                // Nor does a host DNS cannot carry.
            }
        }
    } catch (const debug::InvalidArgumentException&) {
        // A name DNS cannot carry (a label over 63 bytes) does not exist.
        return false;
    } catch (const debug::Exception&) {
        throw TemporaryError(DNS_LOOKUP_ERROR, __FILE__, __LINE__);
    }
    // Same test as in the a mechanism, with the prefix length of the client's family.
    return covers(addresses, client, client.version() == net::IPV4 ? m_prefix : m_prefix6);
}

} // namespace spf
} // namespace tamrix
