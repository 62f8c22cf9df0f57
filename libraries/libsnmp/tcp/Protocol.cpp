#include "libsnmp/tcp/Protocol.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libio/VectorDevice.h"
#include "libnet/CancelableSocket.h"
#include "libnet/OperationCancelled.h"
#include "libnet/SocketAddress.h"
#include "libsnmp/requests/MessageProcessor.h"
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"
#include "libsnmp/tcp/ServerConfig.h"

namespace tamrix {
namespace snmp {
namespace tcp {

Protocol::Protocol(base::SharedPtr<net::Socket> socket, base::SharedPtr<requests::MessageProcessor> processor,
                   const ServerConfig& config)
    : server::Protocol(socket),
      m_socket(base::make_shared<net::CancelableSocket>(socket, base::Timeout(POLL_INTERVAL))),
      m_processor(processor),
      m_idleTimeout(config.idleTimeout),
      m_sendTimeout(config.sendTimeout),
      m_idle(false),
      m_stopping(false),
      m_cancelled(false),
      m_forced(false)
{
}

Protocol::~Protocol() = default;

void Protocol::run()
{
    try {
        serve();
    } catch (...) {
        // The connection ends without a word.
    }
}

// Called again on every pass of the server's loop until the connection has
// ended. The first call cuts an idle wait short; once DRAIN_TIMEOUT has
// passed, a later call cuts whatever the connection still waits for (a peer
// that stopped reading its replies holds it no longer).
void Protocol::shutdown()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_stopping) {
        m_stopping = true;
        m_stopped = base::Timestamp::now();
        if (m_idle) {
            m_socket->cancel(net::IO_READ);
            m_cancelled = true;
        }
        return;
    }
    if (!m_forced && base::Timestamp::now() - m_stopped >= DRAIN_TIMEOUT) {
        m_socket->cancel(net::IO_READ | net::IO_WRITE);
        m_forced = true;
    }
}

// Leaving the idle wait withdraws a cancel that came too late for it, so
// that it cannot cut the request that follows.
void Protocol::leaveIdle()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_idle = false;
    if (m_cancelled && !m_forced) {
        m_socket->cancel(net::IoFlags());
        m_cancelled = false;
    }
}

bool Protocol::awaitRequest(io::InputStream& input)
{
    bool stopping = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_idle = true;
        stopping = m_stopping;
    }
    // The next request must arrive whole within the idle time-out.
    m_socket->setConnectionTimeout(stopping ? base::Timeout(DRAIN_TIMEOUT) : m_idleTimeout);
    try {
        const bool more = input.peek() >= 0;
        leaveIdle();
        return more;
    } catch (const net::OperationCancelled&) {
        leaveIdle();
    }
    // Stopped while idle: what the peer sends within the drain time is
    // still answered.
    m_socket->setConnectionTimeout(base::Timeout(DRAIN_TIMEOUT));
    return input.peek() >= 0;
}

void Protocol::serve()
{
    const net::SocketAddress peer = m_socket->peerAddress();
    io::InputStream input(*m_socket);
    std::vector<unsigned char> bytes;
    std::vector<unsigned char> reply;
    for (;;) {
        if (!awaitRequest(input))
            return;

        // The outer identifier and length first: a message that is too long
        // is refused before its contents are read.
        const int64_t start = input.tell();
        uint32_t length = 0;
        input >> shims::in::require_smi_type(data::SMI_SEQUENCE) >> shims::in::asn1_length(length);
        const uint64_t head = static_cast<uint64_t>(input.tell() - start);
        if (head + length > MAX_MESSAGE_SIZE)
            throw io::ParseFailed("SNMP message too long", __FILE__, __LINE__);

        // The message again as one element: identifier, shortest length,
        // contents.
        bytes.clear();
        {
            io::VectorDevice device(bytes, io::OPEN_WRITE | io::OPEN_APPEND);
            io::OutputStream output(device);
            output << shims::out::asn1_tag(0x30) << shims::out::asn1_length(length);
            output.flush();
        }
        const std::size_t offset = bytes.size();
        bytes.resize(offset + length);
        if (length)
            input >> io::input_shims::bytes(bytes.data() + offset, length);

        m_processor->answer(bytes, reply, peer);
        send(reply);
    }
}

void Protocol::send(const std::vector<unsigned char>& bytes)
{
    m_socket->setConnectionTimeout(m_sendTimeout);
    std::size_t done = 0;
    while (done < bytes.size())
        done += m_socket->write(bytes.data() + done, bytes.size() - done);
}

} // namespace tcp
} // namespace snmp
} // namespace tamrix
