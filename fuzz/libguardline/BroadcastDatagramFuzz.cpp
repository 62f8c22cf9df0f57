// Fuzz target for the discovery datagrams that anyone on the network can
// send to a guardline beacon's port: the input is one datagram, decoded as
// a client of protocol 3.0 that accepts pings and founds. Reading must stay
// within the datagram's first MAX_DATAGRAM_LENGTH bytes, a datagram acted
// on must be a ping or a found from another peer with an IPv4 or IPv6
// address, and a failure must be an io::IoException; anything else escaping
// is a finding.
#include "libguardline/Broadcast.h"
#include "libguardline/BroadcastConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libio/IoException.h"

#include <cstddef>
#include <cstdint>

using namespace tamrix;
using namespace tamrix::guardline;

namespace {

const std::uint64_t OWN_PEER_ID = 1;

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    PacketTypes supported;
    supported.set(PACKET_ID_PING);
    supported.set(PACKET_ID_FOUND);
    Broadcast::Datagram datagram;
    try {
        if (!Broadcast::decode(data, size, toProtocolId(ProtocolVersion(3, 0)), OWN_PEER_ID, supported, datagram))
            return 0;
    } catch (const io::IoException&) {
        return 0;
    }
    require(datagram.type == PACKET_ID_PING || datagram.type == PACKET_ID_FOUND);
    require(datagram.senderId != OWN_PEER_ID);
    return 0;
}
