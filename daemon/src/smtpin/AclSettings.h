// The inbound access lists: for connecting, relaying, XCLIENT and XFORWARD,
// networks each allowed (true) or denied (false), the longest prefix
// deciding. A plain record, all four empty by default.
#pragma once

#include "libnet/IpAddressScope.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct AclSettings {
    net::IpAddressScope<bool> connect;
    net::IpAddressScope<bool> relay;
    net::IpAddressScope<bool> xclient;
    net::IpAddressScope<bool> xforward;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
