// One host of the hosts file: its canonical name as written, its alias
// names and its addresses, both in file order. A plain copyable value.
#pragma once

#include "libnet/IpAddress.h"

#include <string>
#include <vector>

namespace tamrix {
namespace dns {

struct HostEntry {
    std::string name;
    std::vector<std::string> aliases;
    std::vector<net::IpAddress> addresses;
};

} // namespace dns
} // namespace tamrix
