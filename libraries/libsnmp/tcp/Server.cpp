#include "libsnmp/tcp/Server.h"

namespace tamrix {
namespace snmp {
namespace tcp {

// The base keeps only a reference to the factory, made below.
Server::Server(const ServerConfig& config, object::Object& root)
    : server::ThreadedServer(config.server, m_protocolFactory), m_protocolFactory(root, config)
{
}

Server::~Server() = default;

} // namespace tcp
} // namespace snmp
} // namespace tamrix
