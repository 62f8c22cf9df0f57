// One connection to a velocitor server: the socket, a reader and a writer
// over it, the frame sequence counter (0 on a new connection, one up for
// every frame sent or answer read) and the byte limit of the next response
// record (8192 until the pool sets its own). send() writes a request frame
// and flushes it; receive() checks the response header (frame id, packet
// id, sequence number) and reads the record. An error frame that answers
// the request advances the counter and reaches the caller as
// serialize::ErrorResponse; one with another number is OutOfSync, a fatal
// frame serialize::FatalResponse, another packet id velocitor::UnexpectedId,
// another sequence number OutOfSync; undecodable or over-long answers,
// time-outs and socket errors are io::IoExceptions. After any failure but
// an answering error frame the connection is not to be used again. Closing
// sends nothing. One user at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"
#include "libnet/SocketAddress.h"
#include "libserialize/Shims.h"
#include "libvelocitor/Shims.h"

#include <cstdint>

namespace tamrix {
namespace base {
class Timeout;
}
namespace net {
class Socket;
}

namespace velocitor {

class Client {
public:
    // The limit of the setup answer, and of every answer until changed.
    static constexpr std::uint64_t INITIAL_MAX_PACKET_SIZE = 8192;

    explicit Client(const base::SharedPtr<net::Socket>& socket);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False when the server closed the connection or sent something unasked.
    bool isAlive();
    // Every later read and write must end within the time-out from now (0:
    // no deadline).
    void setTimeout(const base::Timeout& timeout);
    void setMaxPacketSize(std::uint64_t size) { m_maxPacketSize = size; }

    std::uint32_t sequence() const { return m_sequence; }
    std::uint64_t maxPacketSize() const { return m_maxPacketSize; }
    const net::SocketAddress& peerAddress() const { return m_peer; }

    // A request frame with the packet's id and the current sequence number.
    template <class Request>
    void send(const Request& request)
    {
        m_writer << shims::request_header(Request::ID, m_sequence) << serialize::shims::serialize<Request>(request)
                 << shims::flush;
        ++m_sequence;
    }

    // The answer to the request just sent.
    template <class Response>
    void receive(Response& response)
    {
        readResponseHeader(Response::ID);
        m_reader >> serialize::shims::deserialize<Response>(response, m_maxPacketSize);
        ++m_sequence;
    }

    // The frame id and header of the answer to a request of that packet id.
    void readResponseHeader(std::uint32_t packetId);

private:
    base::SharedPtr<net::Socket> m_socket;
    io::InputStream m_reader;
    io::OutputStream m_writer;
    net::SocketAddress m_peer;
    std::uint32_t m_sequence;
    std::uint64_t m_maxPacketSize;
};

} // namespace velocitor
} // namespace tamrix
