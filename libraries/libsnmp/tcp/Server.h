// The TCP SNMP agent: the threaded server (one worker thread per
// connection, up to the configured limit) with SNMP connection protocols.
// listen, takeover, run and shutdown are the threaded server's.
#pragma once

#include "libserver/ThreadedServer.h"
#include "libsnmp/tcp/ProtocolFactory.h"
#include "libsnmp/tcp/ServerConfig.h"

namespace tamrix {
namespace snmp {
namespace tcp {

class Server : public server::ThreadedServer {
public:
    // The root must outlive the server.
    Server(const ServerConfig& config, object::Object& root);
    ~Server() override;

private:
    ProtocolFactory m_protocolFactory;
};

} // namespace tcp
} // namespace snmp
} // namespace tamrix
