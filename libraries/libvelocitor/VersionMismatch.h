// The server answered the setup with another protocol version: "Protocol
// setup negotiation with 127.0.0.1:11223 failed: Version here 1.0, there
// 1.1."
#pragma once

#include "libvelocitor/SetupFailed.h"

namespace tamrix {
namespace velocitor {

struct ProtocolVersion;

class VersionMismatch : public SetupFailed {
public:
    VersionMismatch(const ProtocolVersion& local, const ProtocolVersion& server, const net::SocketAddress& peer,
                    const char* file, unsigned int line);
    ~VersionMismatch() override;
};

} // namespace velocitor
} // namespace tamrix
