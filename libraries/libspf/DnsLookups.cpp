/*
 * Holds the text of the lookup error and the address lookup that picks the record type from the
 * client's address family.
 */
#include "libspf/DnsLookups.h"

namespace tamrix {
namespace spf {

const char* const DNS_LOOKUP_ERROR = "DNS lookup error or DNS query timeout";

std::vector<net::IpAddress> lookupAddresses(dns::Resolver& resolver, const std::string& name,
                                            const net::IpAddress& client)
{
    std::vector<net::IpAddress> addresses;
    // An IPv4 client gets only A records and any other client only AAAA records; resolver failures
    // pass to the caller unchanged.
    if (client.version() == net::IPV4) {
        for (const dns::A& record : lookup<dns::A>(resolver, name))
            addresses.push_back(record.address);
    } else {
        for (const dns::AAAA& record : lookup<dns::AAAA>(resolver, name))
            addresses.push_back(record.address);
    }
    return addresses;
}

} // namespace spf
} // namespace tamrix
