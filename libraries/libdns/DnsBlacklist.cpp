/*
 * Checks IPv4 clients against DNS blacklist zones by asking each zone for A records of the
 * reversed address, and decides which answers count from the configured ranges or the default
 * loopback rules.
 */
#include "libdns/DnsBlacklist.h"

#include "libbase/StringTools.h"
#include "libdns/DnsValues.h"
#include "libdns/Resolver.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Netmask.h"

namespace tamrix {
namespace dns {

namespace {

// The answers that list a client when no range is configured.
const net::Netmask LISTING_ANSWERS(net::IpAddress(0x7F000000u), 8);
const net::Netmask ERROR_ANSWERS(net::IpAddress(0x7FFFFF00u), 24);

} // namespace

DnsBlacklist::DnsBlacklist(Resolver& resolver, const DnsBlacklistConfig& config)
    : m_resolver(resolver), m_zones(config.zones), m_ranges(config.ranges)
{
}

bool DnsBlacklist::check(const net::IpAddress& address, std::string* zone)
{
    if (address.version() != net::IPV4)
        return false;
    std::vector<std::string> parts;
    // The dotted text form is split into octets, and anything other than four parts is treated as
    // not listed.
    base::splitString(address.toString(), parts, ".", base::SKIP_EMPTY | base::TRIM_FIELDS);
    if (parts.size() != 4)
        return false;
    const std::string prefix = parts[3] + "." + parts[2] + "." + parts[1] + "." + parts[0] + ".";
    for (const std::string& listZone : m_zones) {
        std::vector<A> answers;
        try {
            // Empty flags ask the name exactly as built, without the search list.
            m_resolver.resolve<A>(prefix + listZone, &answers, nullptr, nullptr, nullptr, ResolverFlagSet());
        } catch (const net::NameNotFound&) {
            // A missing name means only this zone does not list the address, so the next zone is
            // asked.
            continue;
        }
        for (const A& answer : answers) {
            if (counts(answer.address)) {
                if (zone)
                    *zone = listZone;
                return true;
            }
        }
    }
    return false;
}

bool DnsBlacklist::counts(const net::IpAddress& answer) const
{
    if (m_ranges.empty())
        return LISTING_ANSWERS.covers(answer) && !ERROR_ANSWERS.covers(answer);
    return m_ranges.has(answer);
}

} // namespace dns
} // namespace tamrix
