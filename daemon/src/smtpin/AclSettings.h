// The inbound access lists: for connecting, relaying, XCLIENT and XFORWARD,
// networks each allowed (true) or denied (false), the longest prefix
// deciding. A plain record, all four empty by default.
//
// getPermissions() gives a client's rights as bits: an empty connect list
// lets everyone connect, while relay, XFORWARD and XCLIENT need an allowing
// entry of their own list.
#pragma once

#include "libnet/IpAddressScope.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpin {

struct AclSettings {
    static constexpr std::uint32_t PERMISSION_CONNECT = 1;
    static constexpr std::uint32_t PERMISSION_RELAY = 2;
    static constexpr std::uint32_t PERMISSION_XFORWARD = 4;
    static constexpr std::uint32_t PERMISSION_XCLIENT = 8;

    std::uint32_t getPermissions(const net::IpAddress& address) const;

    net::IpAddressScope<bool> connect;
    net::IpAddressScope<bool> relay;
    net::IpAddressScope<bool> xclient;
    net::IpAddressScope<bool> xforward;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
