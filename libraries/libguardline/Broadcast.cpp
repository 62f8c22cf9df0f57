/*
 * Builds, sends and reads the discovery datagrams of one UDP endpoint. The Implementation owns the
 * socket and a copy of the configuration. ping() sends one ping to the broadcast address.
 * process() receives datagrams and passes each to handle(), which decodes it with decode(),
 * records servers in the caller's map and, when this side has a server id, answers pings with a
 * found datagram. Whether an answer counts is checked against m_scope. process() clears m_scope at
 * the start of each pass, and answersPing() fills it on first use.
 */
#include "libguardline/Broadcast.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libguardline/BroadcastConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/posix/LocalNetworks.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputShims.h"
#include "libio/StringStream.h"
#include "libnet/DatagramSocket.h"
#include "libnet/DatagramSocketFactory.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libsvproto/Serializable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace tamrix {
namespace guardline {

// The fixed 14-byte prefix of every datagram, 4 + 2 + 8 bytes, each big-endian; write() and read()
// keep the same field order.
struct Broadcast::Header {
    std::uint32_t protocolId = 0;
    std::uint16_t packetType = 0;
    std::uint64_t senderId = 0;

    void write(io::OutputStream& stream) const
    {
        stream << io::output_shims::be<std::uint32_t>(protocolId) << io::output_shims::be<std::uint16_t>(packetType)
               << io::output_shims::be<std::uint64_t>(senderId);
    }

    void read(io::InputStream& stream)
    {
        stream >> io::input_shims::be<std::uint32_t>(protocolId) >> io::input_shims::be<std::uint16_t>(packetType) >>
            io::input_shims::be<std::uint64_t>(senderId);
    }
};

// The body shared by ping and found datagrams: the sender's announced address.
struct Broadcast::Ping {
    net::SocketAddress address;

    void write(io::OutputStream& stream) const
    {
        // The any address too: it tells the receiver to use the source.
        svproto::Serializable::serialize(address.ip(), stream);
        stream << io::output_shims::be<std::uint16_t>(address.port());
    }

    void read(io::InputStream& stream)
    {
        net::IpAddress ip;
        svproto::Serializable::deserialize(ip, stream, 0);
        std::uint16_t port = 0;
        stream >> io::input_shims::be<std::uint16_t>(port);
        address = net::SocketAddress(ip, port);
    }
};

namespace {

// Covers both families, so an IPv4 or IPv6 wildcard is each replaced by the source address.
bool isAnyAddress(const net::IpAddress& ip)
{
    return ip == net::IpAddress::ANY || ip == net::IpAddress::ANY_V6;
}

// The networks whose hosts may answer a ping sent to the address.
std::vector<net::Netmask> answerScope(const net::IpAddress& pinged)
{
    std::vector<net::Netmask> scope;
    for (const net::Netmask& network : localNetworks()) {
        // The limited broadcast address is not matched with covers(); it takes every local IPv4
        // network instead.
        const bool limited = pinged == net::IpAddress::BROADCAST;
        if ((limited && network.network().version() == net::IPV4) || (!limited && network.covers(pinged)))
            scope.push_back(network);
    }
    // Never returns an empty scope, so inScope() always has at least one network to test.
    if (scope.empty())
        scope.push_back(net::Netmask(pinged));
    return scope;
}

bool inScope(const std::vector<net::Netmask>& scope, const net::IpAddress& ip)
{
    for (const net::Netmask& network : scope)
        if (network.covers(ip))
            return true;
    return false;
}

} // namespace

class Broadcast::Implementation {
public:
    Implementation(net::DatagramSocketFactory& factory, const BroadcastConfig& c)
        : m_config(c),
          m_protocolId(toProtocolId(c.protocolVersion))
    {
        // Bound to the configured local address with no fixed peer, so one socket sends to the
        // broadcast address and to each pinger; a failure here throws out of the Broadcast
        // constructor.
        m_socket = factory.open(c.localAddress, net::SocketAddress::ANY, net::DatagramSocketOptions());
        // Without this the system refuses sends to a broadcast address.
        m_socket->setBroadcast(true);
    }

    // Ping and found differ only in the type field; both carry the configured peer id and
    // announced address.
    std::string datagram(PacketId type) const
    {
        Header header;
        header.protocolId = m_protocolId;
        header.packetType = type;
        header.senderId = m_config.peerId;
        Ping body;
        body.address = m_config.announcedAddress;
        io::StringStream buffer;
        header.write(buffer.stream());
        body.write(buffer.stream());
        return buffer.str();
    }

    void send(PacketId type, const net::SocketAddress& to)
    {
        const std::string bytes = datagram(type);
        m_socket->send(bytes.data(), bytes.size(), &to);
    }

    // One datagram; io::IoException when it is cut short or undecodable.
    void handle(const unsigned char* data, std::size_t length, const net::SocketAddress& from, Found& found)
    {
        Datagram datagram;
        if (!decode(data, length, m_protocolId, m_config.peerId, m_config.supportedPacketTypes, datagram))
            return;
        net::SocketAddress server = datagram.address;
        if (isAnyAddress(server.ip()))
            server.setIp(from.ip());
        // Only server ids are collected, the first answer for an address keeps its peer id, and
        // the scope test comes last so it runs only when needed.
        if (isServerTypeId(datagram.senderId) && found.find(server) == found.end() && answersPing(from, server))
            found[server] = datagram.senderId;
        // The answer goes to the datagram's source, not to the broadcast address.
        if (datagram.type == PACKET_ID_PING && isServerTypeId(m_config.peerId))
            send(PACKET_ID_FOUND, from);
    }

    bool answersPing(const net::SocketAddress& from, const net::SocketAddress& server)
    {
        if (m_scope.empty())
            m_scope = answerScope(m_config.broadcastAddress.ip());
        return inScope(m_scope, from.ip()) && inScope(m_scope, server.ip());
    }

    const BroadcastConfig m_config;
    const std::uint32_t m_protocolId;
    base::SharedPtr<net::DatagramSocket> m_socket;
    // The networks of the current pass, read when the first answer needs
    // them.
    std::vector<net::Netmask> m_scope;
};

bool Broadcast::decode(const unsigned char* data, std::size_t length, std::uint32_t protocolId,
                       std::uint64_t ownPeerId, const PacketTypes& supported, Datagram& datagram)
{
    // Bytes past the cap are never read; a shorter buffer makes the reads throw io::IoException,
    // e.g. 10 bytes fail inside the 14-byte header.
    io::MemoryDevice device(data, std::min(length, MAX_DATAGRAM_LENGTH));
    io::InputStream stream(device);
    Header header;
    header.read(stream);
    // The type is checked against 31 before the cast because PacketTypes holds only 32 bits.
    if (header.protocolId != protocolId || header.senderId == ownPeerId || header.packetType > 31)
        return false;
    const PacketId type = static_cast<PacketId>(header.packetType);
    // The body is read only after every ignore check, so an ignored datagram never fails on its
    // body.
    if (!supported.isSet(type) || (type != PACKET_ID_PING && type != PACKET_ID_FOUND))
        return false;
    Ping body;
    body.read(stream);
    datagram.type = type;
    datagram.senderId = header.senderId;
    datagram.address = body.address;
    return true;
}

Broadcast::Broadcast(net::DatagramSocketFactory& factory, const BroadcastConfig& config)
    : m_impl(new Implementation(factory, config))
{
}

Broadcast::~Broadcast() = default;

net::SocketAddress Broadcast::localAddress() const
{
    return m_impl->m_socket->localAddress();
}

void Broadcast::ping()
{
    const BroadcastConfig& config = m_impl->m_config;
    // Answers arrive as found datagrams; if that type were not accepted, decode() would drop every
    // one.
    TAMRIX_ASSERT(config.supportedPacketTypes.isSet(PACKET_ID_FOUND));
    m_impl->send(PACKET_ID_PING, config.broadcastAddress);
}

void Broadcast::process(const base::Timeout& timeout, Found& found)
{
    m_impl->m_scope.clear();
    base::Timeout waiting = timeout;
    base::Timeout none(0.0);
    unsigned char buffer[MAX_DATAGRAM_LENGTH];
    // Bounds one pass, e.g. at most 256 datagrams even if more keep arriving.
    for (std::size_t n = 0; n < MAX_DATAGRAMS_PER_PASS; ++n) {
        try {
            net::SocketAddress from;
            const std::size_t length =
                m_impl->m_socket->recv(buffer, sizeof buffer, found.empty() ? &waiting : &none, &from);
            m_impl->handle(buffer, length, from, found);
        } catch (const io::IoException&) {
            return;
        }
    }
}

} // namespace guardline
} // namespace tamrix
