/*
 * Collects the networks of the host's interfaces: it walks the getifaddrs list, turns each entry's
 * address and netmask into net::IpAddress values, and keeps a net::Netmask of the pair. Entries
 * that lack either, are of another family, or whose two versions differ are skipped, as are masks
 * that Netmask rejects. The list is freed whether the walk ends or throws.
 */
#include "libguardline/posix/LocalNetworks.h"

#include "libdebug/Exception.h"
#include "libio/posix/UnixIoException.h"
#include "libnet/IpAddress.h"

#include <cerrno>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace tamrix {
namespace guardline {

namespace {

// Copies the raw bytes of an IPv4 or IPv6 address into ip. A null pointer or any other family
// gives false and leaves ip as it was.
bool toIpAddress(const sockaddr* sa, net::IpAddress& ip)
{
    if (!sa)
        return false;
    if (sa->sa_family == AF_INET) {
        const sockaddr_in* v4 = reinterpret_cast<const sockaddr_in*>(sa);
        ip = net::IpAddress(&v4->sin_addr, 4);
        return true;
    }
    if (sa->sa_family == AF_INET6) {
        const sockaddr_in6* v6 = reinterpret_cast<const sockaddr_in6*>(sa);
        ip = net::IpAddress(&v6->sin6_addr, 16);
        return true;
    }
    return false;
}

} // namespace

std::vector<net::Netmask> localNetworks()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) < 0)
        throw io::UnixIoException::fromErrno("getifaddrs", errno, __FILE__, __LINE__);
    std::vector<net::Netmask> networks;
    try {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            net::IpAddress address;
            net::IpAddress mask;
            if (!toIpAddress(entry->ifa_addr, address) || !toIpAddress(entry->ifa_netmask, mask) ||
                address.version() != mask.version())
                continue;
            try {
                networks.push_back(net::Netmask(address, mask));
            } catch (const debug::InvalidArgumentException&) {
                // A mask that is no prefix names no network.
            }
        }
    } catch (...) {
        ::freeifaddrs(list);
        throw;
    }
    ::freeifaddrs(list);
    return networks;
}

} // namespace guardline
} // namespace tamrix
