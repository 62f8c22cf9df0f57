// The settings of the UDP agent: the datagram server's, the community a
// request must carry (compared byte for byte), and the largest response
// message the agent sends. A plain record; the constructor sets the
// defaults.
#pragma once

#include "libsnmp/udp/DatagramServerConfig.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace snmp {
namespace udp {

struct ServerConfig : DatagramServerConfig {
    // The largest payload of a UDP datagram over IPv4.
    static constexpr std::size_t DEFAULT_MAX_MESSAGE_SIZE = 65507;

    ServerConfig() : maxMessageSize(DEFAULT_MAX_MESSAGE_SIZE) {}

    std::string community;
    std::size_t maxMessageSize;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
