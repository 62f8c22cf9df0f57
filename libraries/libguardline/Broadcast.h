// One endpoint of guardline server discovery over UDP. ping() sends a ping
// datagram to the configured broadcast address; process() reads the
// datagrams that arrived, answers pings when this side is a server (its
// peer id is a server id) and collects the servers that announced
// themselves. Datagrams: be32 protocol id, be16 packet type, be64 sender
// id, then the announced address (be32 length 4 or 16 and the address
// bytes) and its be16 port; at most MAX_DATAGRAM_LENGTH bytes are read of
// each, the rest ignored.
//
// A datagram of another protocol id, from this side's own peer id, of a
// type outside 0 to 31, not accepted or not a ping or found is ignored.
// An announced any address stands for the datagram's source address. An
// answer counts only when its source and its announced address lie in a
// local network that holds the pinged address (any local IPv4 network for
// 255.255.255.255; the pinged address alone when no local network holds
// it): the port is open on every interface, and whoever reaches it could
// otherwise name itself or a third host as a server and get the sessions'
// clients, senders and recipients. One pass reads at most
// MAX_DATAGRAMS_PER_PASS datagrams, so a stream of them cannot hold the
// caller.
//
// Failures: opening or binding the socket throws from the constructor;
// ping() passes send failures on; process() ends quietly at the first
// io::IoException (a receive time-out, a datagram too short for a field,
// an address length other than 4 or 16), keeping what it collected.
// The socket blocks its thread. One thread at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libguardline/BroadcastConfig.h"
#include "libnet/SocketAddress.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace tamrix {
namespace base {
class Timeout;
}
namespace net {
class DatagramSocketFactory;
}

namespace guardline {

class Broadcast {
public:
    // A datagram is 24 bytes with an IPv4 address and 36 with IPv6; longer
    // ones carry nothing this side reads.
    static constexpr std::size_t MAX_DATAGRAM_LENGTH = 64;
    // Datagrams read by one process() call.
    static constexpr std::size_t MAX_DATAGRAMS_PER_PASS = 256;

    // Server address to server peer id.
    typedef std::map<net::SocketAddress, std::uint64_t> Found;

    // What one discovery datagram says that this side acts on.
    struct Datagram {
        PacketId type = PACKET_ID_PING;
        std::uint64_t senderId = 0;
        // As announced: the any address stands for the datagram's source.
        net::SocketAddress address;
    };

    // Reads one datagram of at most MAX_DATAGRAM_LENGTH bytes. False for one
    // to ignore: another protocol id, our own peer id, a type not in
    // supported or neither ping nor found. io::IoException when a datagram
    // to act on is cut short or undecodable.
    static bool decode(const unsigned char* data, std::size_t length, std::uint32_t protocolId,
                       std::uint64_t ownPeerId, const PacketTypes& supported, Datagram& datagram);

    Broadcast(net::DatagramSocketFactory& factory, const BroadcastConfig& config);
    ~Broadcast();
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;

    // The socket's own address (the port the system chose).
    net::SocketAddress localAddress() const;
    // Sends one ping; found datagrams must be accepted.
    void ping();
    // Reads until no datagram is left or the time-out passes; waits only
    // while nothing has been found. Adds every server heard to found,
    // unless its address is there already.
    void process(const base::Timeout& timeout, Found& found);

private:
    struct Header;
    struct Ping;
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace guardline
} // namespace tamrix
