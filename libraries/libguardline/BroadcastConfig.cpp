/*
 * Sets the defaults of a discovery endpoint: any address for pings, binding and announcing, peer
 * id 0, all packet types accepted, and the pool's default protocol version.
 */
#include "libguardline/BroadcastConfig.h"

#include "libguardline/GuardlineClientPoolConfig.h"

namespace tamrix {
namespace guardline {

BroadcastConfig::BroadcastConfig()
    : broadcastAddress(net::SocketAddress::ANY),
      localAddress(net::SocketAddress::ANY),
      announcedAddress(net::SocketAddress::ANY),
      peerId(0),
      supportedPacketTypes(~PacketTypes()),
      protocolVersion(GuardlineClientPoolConfig::DEFAULT_PROTOCOL_MAJOR,
                      GuardlineClientPoolConfig::DEFAULT_PROTOCOL_MINOR)
{
}

} // namespace guardline
} // namespace tamrix
