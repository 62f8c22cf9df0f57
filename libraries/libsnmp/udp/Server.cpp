#include "libsnmp/udp/Server.h"

namespace tamrix {
namespace snmp {
namespace udp {

// The base keeps only a reference to the factory, made below.
Server::Server(const ServerConfig& config, object::Object& root, net::DatagramSocketFactory& socketFactory)
    : DatagramServer(config, m_protocolFactory, socketFactory),
      m_protocolFactory(root, config.community, config.maxMessageSize)
{
}

Server::~Server() = default;

} // namespace udp
} // namespace snmp
} // namespace tamrix
