/*
 * Resolves the target domain's addresses through lookupAddresses, which is also given the client,
 * then lets covers test them under the prefix length of the client's family. Only a missing or
 * unusable name becomes no match; every other DNS failure becomes TemporaryError.
 */
#include "libspf/SpfMechanismA.h"

#include "libdebug/Exception.h"
#include "libnet/NameNotFound.h"
#include "libspf/DnsLookups.h"
#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"

#include <vector>

namespace tamrix {
namespace spf {

// targetDomain and prefixLength check the texts once here, so a bad term fails while the rule is
// built; the last argument is the length used when the text is empty.
SpfMechanismA::SpfMechanismA(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain,
                             const std::string& prefix, const std::string& prefix6)
    : m_counter(counter),
      m_resolver(resolver),
      m_domain(targetDomain(domain, "a")),
      m_prefix(prefixLength(prefix, "a", 32)),
      m_prefix6(prefixLength(prefix6, "a", 128))
{
}

bool SpfMechanismA::match(const net::IpAddress& client)
{
    // Counted before the lookup, so a lookup that fails or finds nothing still uses up one term of
    // the budget.
    m_counter.inc();
    std::vector<net::IpAddress> addresses;
    try {
        addresses = lookupAddresses(m_resolver, m_domain.toString(), client);
    } catch (const net::NameNotFound&) {
        return false;
    } catch (const debug::InvalidArgumentException&) {
        // A name DNS cannot carry (a label over 63 bytes) does not exist.
        return false;
    } catch (const debug::Exception&) {
        throw TemporaryError(DNS_LOOKUP_ERROR, __FILE__, __LINE__);
    }
    // An IPv6 client is tested against m_prefix6, which is 128 unless written, so only an equal
    // address matches it.
    return covers(addresses, client, client.version() == net::IPV4 ? m_prefix : m_prefix6);
}

} // namespace spf
} // namespace tamrix
