// A datagram server: one bound UDP socket and a loop on the thread that
// calls run() that receives one datagram at a time, has a new protocol from
// the factory answer it and sends the reply back to the sender. An empty
// reply is not sent: a datagram in answer to one that could not be
// answered would reach a sender that answers everything (an echo service,
// another agent under a forged source) as one more such datagram, and the
// two would go on for ever. Time-outs and failures of one cycle are dropped
// and the loop goes on until shutdown(), after which it returns within one
// receive time-out and releases its socket. takeover() shares another
// server's bound socket (a duplicate descriptor), so the port is served
// without a break while one server replaces the other. A second listen, a
// listen after takeover or a run without socket is an assertion failure;
// failures of binding pass from the socket factory.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libsnmp/udp/DatagramServerConfig.h"
#include "libthread/Mutex.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace tamrix {
namespace net {
class DatagramSocket;
class DatagramSocketFactory;
class SocketAddress;
} // namespace net

namespace snmp {
namespace udp {

class DatagramProtocolFactory;

class DatagramServer : public base::Task {
public:
    // Both references must outlive the server.
    DatagramServer(const DatagramServerConfig& config, DatagramProtocolFactory& protocolFactory,
                   net::DatagramSocketFactory& socketFactory);
    ~DatagramServer() override;

    // The bound address, with the real port when port 0 was asked.
    net::SocketAddress listen(const net::SocketAddress& address);
    // On the IPv4 any-address.
    net::SocketAddress listen(unsigned short port);
    void takeover(const DatagramServer& other);

    void run() override;
    // Returns at once; run() ends at its next loop test.
    void shutdown();

    // One cycle: receive, answer, send.
    void process(std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer, net::SocketAddress& peer);

private:
    base::SharedPtr<net::DatagramSocket> socket() const;

    DatagramServerConfig m_config;
    DatagramProtocolFactory& m_protocolFactory;
    net::DatagramSocketFactory& m_socketFactory;
    mutable thread::Mutex m_mutex;
    base::SharedPtr<net::DatagramSocket> m_socket; // guarded by m_mutex
    std::atomic<bool> m_shutdown;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
