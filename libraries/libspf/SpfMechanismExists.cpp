#include "libspf/SpfMechanismExists.h"

#include "libdebug/Exception.h"
#include "libspf/DnsLookups.h"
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
    } catch (const debug::Exception&) {
        return false;
    }
}

} // namespace spf
} // namespace tamrix
