// The handler of one received datagram: turns its bytes into the reply's
// bytes (an empty reply when there is nothing to answer, which is not sent).
#pragma once

#include "libbase/Virtual.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace snmp {
namespace udp {

class DatagramProtocol : public base::Virtual {
public:
    ~DatagramProtocol() override;

    virtual void process(const std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer,
                         const net::SocketAddress& peer) = 0;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
