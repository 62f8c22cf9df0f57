#include "libspf/SpfMechanismExists.h"

#include "libdebug/Exception.h"
#include "libnet/NameNotFound.h"
#include "libspf/DnsLookups.h"
#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"

namespace tamrix {
namespace spf {

SpfMechanismExists::SpfMechanismExists(LookupCounter& counter, dns::Resolver& resolver, const std::string& domain)
    : m_counter(counter), m_resolver(resolver), m_domain(targetDomain(domain, "exists"))
{
}

bool SpfMechanismExists::match(const net::IpAddress&)
{
    m_counter.inc();
    try {
        return !lookup<dns::A>(m_resolver, m_domain.toString()).empty();
    } catch (const net::NameNotFound&) {
        return false;
    } catch (const debug::InvalidArgumentException&) {
        // A name DNS cannot carry (a label over 63 bytes) does not exist.
        return false;
    } catch (const debug::Exception&) {
        // A slow or failing server says nothing about the name: taking it
        // as no match would let "-all" reject mail that may be authorised.
        throw TemporaryError(DNS_LOOKUP_ERROR, __FILE__, __LINE__);
    }
}

} // namespace spf
} // namespace tamrix
