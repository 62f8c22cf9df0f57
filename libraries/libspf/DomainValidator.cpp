/*
 * Computes the validated name of the client in four steps: reverse-resolve the address,
 * forward-confirm each PTR name against the address, then prefer a name at or under the preferred
 * domain. The answer, including "unknown", is cached in m_validatedName.
 */
#include "libspf/DomainValidator.h"

#include "libdebug/Exception.h"
#include "libdns/Resolver.h"
#include "libnet/DomainScope.h"
#include "libspf/DnsLookups.h"

#include <vector>

namespace tamrix {
namespace spf {

const char* const DomainValidator::UNKNOWN = "unknown";

DomainValidator::DomainValidator(dns::Resolver& resolver, const std::string& name, const net::IpAddress& ip)
    : m_resolver(resolver), m_preferredDomain(name), m_ip(ip)
{
}

std::string DomainValidator::validate()
{
    // A non-empty cache means an earlier call finished, so a cached "unknown" is returned as well
    // and failed lookups are never retried.
    if (!m_validatedName.empty())
        return m_validatedName;

    std::vector<std::string> validated;
    try {
        const std::vector<dns::Ptr> names = lookup<dns::Ptr>(m_resolver, dns::Resolver::reverseName(m_ip));
        std::uint32_t looked = 0;
        for (const dns::Ptr& name : names) {
            // The check happens before the count is raised, so names 0 to 9 are confirmed and the
            // eleventh stops the loop; with 12 PTR names only the first 10 are looked up.
            if (looked++ == MAX_NAME_LOOKUPS)
                break;
            for (const net::IpAddress& address : lookupAddresses(m_resolver, name.name, m_ip)) {
                if (address == m_ip) {
                    validated.push_back(name.name);
                    // One matching address is enough, so each name is added once.
                    break;
                }
            }
        }
    } catch (const debug::Exception&) {
        m_validatedName = UNKNOWN;
        return m_validatedName;
    }
    if (validated.empty()) {
        m_validatedName = UNKNOWN;
        return m_validatedName;
    }

    net::DomainScope<bool> preferred;
    preferred.set(m_preferredDomain, true, net::MATCH_BOTH);
    m_validatedName = validated.front();
    for (const std::string& name : validated) {
        // A confirmed name equal to or below the preferred domain wins over earlier ones; building
        // net::DomainName here throws for a name with an empty label.
        if (preferred.match(net::DomainName(name), net::MATCH_BOTH).isSet()) {
            m_validatedName = name;
            break;
        }
    }
    return m_validatedName;
}

} // namespace spf
} // namespace tamrix
