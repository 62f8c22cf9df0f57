/*
 * Reads a numeric endpoint by reusing HostPortOption's host-port rule and then converting the host
 * to an IP address.
 */
#include "libutil/SocketAddressOption.h"

#include "libutil/HostPortOption.h"

namespace tamrix {
namespace util {

SocketAddressOption::SocketAddressOption(const OptionHelp& help,
                                         const net::SocketAddress& defaultValue)
    : Option<net::SocketAddress>(help, defaultValue)
{
}

// The default pairs the any-address with the given port, which parse also falls back to.
SocketAddressOption::SocketAddressOption(const OptionHelp& help, unsigned short defaultPort)
    : Option<net::SocketAddress>(help, net::SocketAddress(net::IpAddress::ANY, defaultPort))
{
}

SocketAddressOption::~SocketAddressOption() = default;

unsigned int SocketAddressOption::parse(const char* const* args, unsigned int count)
{
    const net::HostPort hostPort =
        HostPortOption::parseHostPort(parameter(args, count), defaultValue().port());
    // A host name gets past parseHostPort, but its IpAddress conversion fails here, and that
    // exception passes through unchanged.
    assign(net::SocketAddress(net::IpAddress(hostPort.host()), hostPort.port()));
    return 1;
}

} // namespace util
} // namespace tamrix
