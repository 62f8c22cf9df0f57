// The setup handshake with a server could not be completed: "Protocol setup
// negotiation with 127.0.0.1:11223 failed: " and the reason.
#pragma once

#include "libvelocitor/ProtocolError.h"

#include <string>

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace velocitor {

class SetupFailed : public ProtocolError {
public:
    SetupFailed(const std::string& reason, const net::SocketAddress& peer, const char* file, unsigned int line);
    ~SetupFailed() override;
};

} // namespace velocitor
} // namespace tamrix
