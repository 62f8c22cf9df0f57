// A response or error frame with another sequence number than the one
// expected: "Communication to 127.0.0.1:11223 out-of-sync: expected sequence
// 3, seen 7."
#pragma once

#include "libvelocitor/ProtocolError.h"

#include <cstdint>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace velocitor {

class OutOfSync : public ProtocolError {
public:
    OutOfSync(std::uint32_t expected, std::uint32_t seen, const net::SocketAddress& peer, const char* file,
              unsigned int line);
    ~OutOfSync() override;
};

} // namespace velocitor
} // namespace tamrix
