/*
 * Implements the UDP receive loop. listen or takeover store a socket under the mutex, run calls
 * process until shutdown, and process receives one datagram, has a fresh protocol answer it and
 * sends any nonempty reply to the sender. The socket is always read through socket(), which copies
 * the shared pointer under the mutex, so takeover or the release at the end of run can swap it
 * while a cycle keeps using its own copy.
 */
#include "libsnmp/udp/DatagramServer.h"

#include "libdebug/Assert.h"
#include "libnet/DatagramSocket.h"
#include "libnet/DatagramSocketFactory.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libsnmp/udp/DatagramProtocol.h"
#include "libsnmp/udp/DatagramProtocolFactory.h"

#include <exception>
#include <mutex>

namespace tamrix {
namespace snmp {
namespace udp {

DatagramProtocol::~DatagramProtocol() = default;

DatagramProtocolFactory::~DatagramProtocolFactory() = default;

DatagramServer::DatagramServer(const DatagramServerConfig& config, DatagramProtocolFactory& protocolFactory,
                               net::DatagramSocketFactory& socketFactory)
    : m_config(config), m_protocolFactory(protocolFactory), m_socketFactory(socketFactory), m_shutdown(false)
{
}

DatagramServer::~DatagramServer() = default;

net::SocketAddress DatagramServer::listen(const net::SocketAddress& address)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    TAMRIX_ASSERT(m_socket.empty());
    m_socket = m_socketFactory.open(address, net::DatagramSocketOptions());
    return m_socket->localAddress();
}

net::SocketAddress DatagramServer::listen(unsigned short port)
{
    return listen(net::SocketAddress(net::IpAddress::ANY, port));
}

void DatagramServer::takeover(const DatagramServer& other)
{
    // The other server's socket is read and cloned before this lock is taken, so the two servers'
    // mutexes are never held together.
    const base::SharedPtr<net::DatagramSocket> theirs = other.socket();
    base::SharedPtr<net::DatagramSocket> clone = m_socketFactory.clone(theirs);
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_socket = clone;
}

base::SharedPtr<net::DatagramSocket> DatagramServer::socket() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return m_socket;
}

void DatagramServer::run()
{
    TAMRIX_ASSERT(!socket().empty());
    std::vector<uint8_t> inBuffer;
    std::vector<uint8_t> outBuffer;
    net::SocketAddress peer;
    while (!m_shutdown.load()) {
        // Restores the full size each cycle, because process shrank the buffer to the last
        // datagram. A datagram longer than maxDatagramSize is cut.
        inBuffer.resize(m_config.maxDatagramSize);
        try {
            process(inBuffer, outBuffer, peer);
        } catch (const std::exception&) {
            // A time-out or a failed cycle: nothing to answer.
        }
        // Cleared even after a failure, so a half-written reply never carries over into the next
        // cycle.
        outBuffer.clear();
    }
    base::SharedPtr<net::DatagramSocket> released;
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        // The socket is swapped out under the lock and released when released leaves scope, after
        // the lock is dropped.
        released.swap(m_socket);
    }
}

void DatagramServer::shutdown()
{
    m_shutdown.store(true);
}

void DatagramServer::process(std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer, net::SocketAddress& peer)
{
    const base::SharedPtr<net::DatagramSocket> socket = this->socket();
    TAMRIX_ASSERT(!socket.empty());
    const std::size_t received = socket->recv(inBuffer.data(), inBuffer.size(), m_config.recvTimeout, &peer);
    inBuffer.resize(received);
    {
        // A new protocol for each datagram keeps no state from one datagram to the next. It is
        // destroyed before the reply is sent.
        base::SharedPtr<DatagramProtocol> protocol = m_protocolFactory.create();
        protocol->process(inBuffer, outBuffer, peer);
    }
    if (outBuffer.empty())
        return;
    const std::size_t sent = socket->send(outBuffer.data(), outBuffer.size(), m_config.sendTimeout, &peer);
    TAMRIX_EXPECT(sent == outBuffer.size());
}

} // namespace udp
} // namespace snmp
} // namespace tamrix
