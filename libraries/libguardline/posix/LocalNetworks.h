// The networks of this host's interfaces, each as its address under the
// interface's netmask: what the discovery client compares the answers of
// its pings against. Interfaces without an IPv4 or IPv6 address or without
// a netmask are left out. Failures of the system call throw
// io::IoException naming it.
#pragma once

#include "libnet/Netmask.h"

#include <vector>

namespace tamrix {
namespace guardline {

std::vector<net::Netmask> localNetworks();

} // namespace guardline
} // namespace tamrix
