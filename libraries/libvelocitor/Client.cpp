#include "libvelocitor/Client.h"

#include "libbase/Timeout.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libserialize/ErrorResponse.h"
#include "libvelocitor/OutOfSync.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/UnexpectedId.h"

namespace tamrix {
namespace velocitor {

namespace {

net::SocketAddress peerOf(const base::SharedPtr<net::Socket>& socket)
{
    try {
        return socket->peerAddress();
    } catch (const debug::Exception&) {
        // Only named in failure texts.
        return net::SocketAddress();
    }
}

} // namespace

Client::Client(const base::SharedPtr<net::Socket>& socket)
    : m_socket(socket),
      m_reader(base::SharedPtr<io::Device>(socket)),
      m_writer(base::SharedPtr<io::Device>(socket)),
      m_peer(peerOf(socket)),
      m_sequence(0),
      m_maxPacketSize(INITIAL_MAX_PACKET_SIZE)
{
}

Client::~Client() = default;

bool Client::isAlive()
{
    // Bytes that arrived unasked are as bad as a closed connection.
    if (m_reader.unread() != 0)
        return false;
    try {
        base::Timeout none(0.0);
        m_socket->wait(net::IoFlags(net::IO_READ), none);
    } catch (const net::OperationTimedOut&) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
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
        m_sequence = e.sequence() + 1;
        throw;
    }
    std::uint32_t id = 0;
    std::uint32_t sequence = 0;
    m_reader >> shims::header(id, sequence, HEADER_LIMIT);
    if (id != packetId)
        throw UnexpectedId(packetId, id, m_peer, __FILE__, __LINE__);
    if (sequence != m_sequence)
        throw OutOfSync(m_sequence, sequence, m_peer, __FILE__, __LINE__);
}

} // namespace velocitor
} // namespace tamrix
