/*
 * Calls the reload() of the resolver configuration, hosts table and host aliases, in that order.
 */
#include "libdns/Reload.h"

#include "libdns/HostAliases.h"
#include "libdns/Hosts.h"
#include "libdns/posix/ResolvConf.h"

namespace tamrix {
namespace dns {

void reload()
{
    ResolvConf::reload();
    Hosts::reload();
    HostAliases::reload();
}

} // namespace dns
} // namespace tamrix
