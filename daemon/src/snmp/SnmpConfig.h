// The SNMP agent's settings: where it listens, the community that requests
// must carry and whether it serves TCP instead of UDP. A plain record. It
// listens on 127.0.0.1 port 161 unless told otherwise: with the empty
// default community an agent on every address would publish peers, HELO
// names and relays to any host.
#pragma once

#include "libnet/SocketAddress.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace snmp {

struct SnmpConfig {
    static constexpr std::uint16_t DEFAULT_PORT = 161;

    SnmpConfig();

    net::SocketAddress listenAddress;
    std::string community;
    bool useTcp;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
