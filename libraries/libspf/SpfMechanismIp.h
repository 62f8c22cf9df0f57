// The mechanisms "ip4" and "ip6": match a client of the network's family
// whose first prefix-length bits agree with the network's (a length beyond
// the address compares the whole address). Given the address (an IPv6
// address may end in an IPv4 part) and the
// prefix-length texts as written; the constructor throws PermanentError
// "invalid IP address or CIDR in 'ip4/ip6' term" for an address that is
// none or a length that is no number from 0 to 255. Asks nothing.
#pragma once

#include "libnet/Netmask.h"
#include "libspf/SpfMechanism.h"

#include <string>

namespace tamrix {
namespace spf {

class SpfMechanismIp : public SpfMechanism {
public:
    SpfMechanismIp(const std::string& address, const std::string& prefix);

    bool match(const net::IpAddress& client) override;

private:
    net::Netmask m_network;
};

} // namespace spf
} // namespace tamrix
