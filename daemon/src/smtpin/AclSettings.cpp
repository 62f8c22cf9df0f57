/*
 * Turns the four access lists into the bit set of AclSettings. For example, an address allowed by
 * the connect and XCLIENT lists gets 1 | 8 = 9.
 */
#include "smtpin/AclSettings.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

bool aclAllows(const net::IpAddressScope<bool>& list, const net::IpAddress& address)
{
    const base::Maybe<bool> found = list.match(address);
    // No matching entry, or a match whose value is false, both deny.
    return found.isSet() && found.value();
}

} // namespace

std::uint32_t AclSettings::getPermissions(const net::IpAddress& address) const
{
    std::uint32_t permissions = 0;
    // Only the connect list treats emptiness as allowing everyone; an empty relay, XFORWARD or
    // XCLIENT list grants nothing.
    if (connect.empty() || aclAllows(connect, address))
        permissions |= PERMISSION_CONNECT;
    if (aclAllows(relay, address))
        permissions |= PERMISSION_RELAY;
    if (aclAllows(xforward, address))
        permissions |= PERMISSION_XFORWARD;
    if (aclAllows(xclient, address))
        permissions |= PERMISSION_XCLIENT;
    return permissions;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
