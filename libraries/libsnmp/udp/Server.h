// The UDP SNMP agent: a datagram server whose datagrams are answered by
// SNMP handlers over the root object with the configured community and
// response bound.
#pragma once

#include "libsnmp/udp/DatagramServer.h"
#include "libsnmp/udp/ProtocolFactory.h"
#include "libsnmp/udp/ServerConfig.h"

namespace tamrix {
namespace snmp {
namespace udp {

class Server : public DatagramServer {
public:
    // The root and the socket factory must outlive the server.
    Server(const ServerConfig& config, object::Object& root, net::DatagramSocketFactory& socketFactory);
    ~Server() override;

private:
    ProtocolFactory m_protocolFactory;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
