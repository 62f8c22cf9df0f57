/*
 * Parses the address and the length once, into a Netmask, so match makes no DNS query and nothing
 * is counted.
 */
#include "libspf/SpfMechanismIp.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"
#include "libspf/Exceptions.h"
#include "libspf/MechanismTools.h"

#include <cstdint>

namespace tamrix {
namespace spf {

SpfMechanismIp::SpfMechanismIp(const std::string& address, const std::string& prefix)
{
    try {
        // strtoi into uint8_t rejects what is no number from 0 to 255; its failure and that of
        // ipAddress both become the single PermanentError below.
        const std::uint8_t bits = base::strtoi<std::uint8_t>(prefix, 10);
        m_network = net::Netmask(ipAddress(address), bits);
    } catch (const debug::Exception&) {
        throw PermanentError("invalid IP address or CIDR in 'ip4/ip6' term", __FILE__, __LINE__);
    }
}

bool SpfMechanismIp::match(const net::IpAddress& client)
{
    return m_network.covers(client);
}

} // namespace spf
} // namespace tamrix
