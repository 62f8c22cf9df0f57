// The settings of a datagram server: the largest request read (longer
// datagrams are cut, and then fail to decode) and the receive and send
// time-outs. A plain record; the constructor sets the defaults.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>

namespace tamrix {
namespace snmp {
namespace udp {

struct DatagramServerConfig {
    static constexpr uint32_t DEFAULT_MAX_DATAGRAM_SIZE = 4096;
    // Seconds.
    static constexpr double DEFAULT_RECV_TIMEOUT = 1.0;
    static constexpr double DEFAULT_SEND_TIMEOUT = 1.0;

    DatagramServerConfig()
        : maxDatagramSize(DEFAULT_MAX_DATAGRAM_SIZE), recvTimeout(DEFAULT_RECV_TIMEOUT), sendTimeout(DEFAULT_SEND_TIMEOUT)
    {
    }

    uint32_t maxDatagramSize;
    base::Timeout recvTimeout;
    base::Timeout sendTimeout;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
