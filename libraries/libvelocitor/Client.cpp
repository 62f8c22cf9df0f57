/*
 * Implements the client's non-template parts; readResponseHeader consumes the frame id, packet id
 * and sequence number that come before a response record, so receive() calls it before reading the
 * record.
 */
#include "libvelocitor/Client.h"

#include "libbase/Timeout.h"
#include "libnet/Socket.h"
#include "libnet/SocketProbe.h"
#include "libserialize/ErrorResponse.h"
#include "libvelocitor/OutOfSync.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/UnexpectedId.h"

namespace tamrix {
namespace velocitor {

Client::Client(const base::SharedPtr<net::Socket>& socket)
    : m_socket(socket),
      m_reader(base::SharedPtr<io::Device>(socket)),
      m_writer(base::SharedPtr<io::Device>(socket)),
      // Only named in failure texts.
      m_peer(net::peerAddressOrAny(*socket)),
      m_sequence(0),
      m_maxPacketSize(INITIAL_MAX_PACKET_SIZE)
{
}

Client::~Client() = default;

bool Client::isAlive()
{
    // Bytes the reader has already buffered are no longer on the socket, so their count is passed
    // along.
    return net::isIdle(*m_socket, m_reader.unread());
}

void Client::setTimeout(const base::Timeout& timeout)
{
    m_socket->setConnectionTimeout(timeout);
}

void Client::readResponseHeader(std::uint32_t packetId)
{
    try {
        m_reader >> shims::expect_id(PROTO_ID_RESPONSE, FRAME_ID_LIMIT);
    } catch (const serialize::ErrorResponse& e) {
        if (e.sequence() != m_sequence)
            throw OutOfSync(m_sequence, e.sequence(), m_peer, __FILE__, __LINE__);
        // The error frame answered this request, so the counter moves past it and the connection
        // stays usable.
        m_sequence = e.sequence() + 1;
        throw;
    }
    std::uint32_t id = 0;
    std::uint32_t sequence = 0;
    // Both numbers share one 10-byte limit.
    m_reader >> shims::header(id, sequence, HEADER_LIMIT);
    if (id != packetId)
        throw UnexpectedId(packetId, id, m_peer, __FILE__, __LINE__);
    if (sequence != m_sequence)
        throw OutOfSync(m_sequence, sequence, m_peer, __FILE__, __LINE__);
}

} // namespace velocitor
} // namespace tamrix
