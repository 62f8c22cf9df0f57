/*
 * Builds the setup-failed message: a headline naming the peer's address, and the given reason as
 * the detail.
 */
#include "libvelocitor/SetupFailed.h"

#include "libnet/SocketAddress.h"

namespace tamrix {
namespace velocitor {

SetupFailed::SetupFailed(const std::string& reason, const net::SocketAddress& peer, const char* file,
                         unsigned int line)
    : ProtocolError(file, line)
{
    setMessage("Protocol setup negotiation with " + peer.toString() + " failed", reason);
}

SetupFailed::~SetupFailed() = default;

} // namespace velocitor
} // namespace tamrix
