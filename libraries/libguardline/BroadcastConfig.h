// The settings of one discovery endpoint (Broadcast): where its pings go,
// the address its UDP socket is bound to, the service address it announces
// in every datagram, its peer id, the packet types it accepts and the
// protocol version whose id it sends and expects. A client's endpoint keeps
// the defaults except the broadcast address: bound to any address and port,
// announcing the any address, peer id 0, every packet type accepted. A
// plain copyable record; nothing fails.
#pragma once

#include "libbase/BitFlags.h"
#include "libguardline/GuardlineCommon.h"
#include "libnet/SocketAddress.h"

#include <cstdint>

namespace tamrix {
namespace guardline {

// The packet types of discovery datagrams, also bit numbers of the
// accepted types.
enum PacketId : std::uint16_t {
    // Asks every server that hears it to announce itself.
    PACKET_ID_PING = 10,
    // A server's answer: its service address and peer id.
    PACKET_ID_FOUND = 11
};

typedef base::BitFlags<PacketId, 32> PacketTypes;

struct BroadcastConfig {
    BroadcastConfig();

    // Destination of this side's pings.
    net::SocketAddress broadcastAddress;
    // The UDP socket's own address.
    net::SocketAddress localAddress;
    // Carried in every datagram sent: for a server, where its service is
    // reached; the any address lets the receiver use the source address.
    net::SocketAddress announcedAddress;
    // Sent as the sender id; a server id makes this side answer pings.
    std::uint64_t peerId;
    PacketTypes supportedPacketTypes;
    ProtocolVersion protocolVersion;
};

} // namespace guardline
} // namespace tamrix
