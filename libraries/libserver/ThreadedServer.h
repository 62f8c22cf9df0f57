// The connection server that runs every accepted connection on a POSIX
// thread of its own, started when the connection is accepted and joined in
// the accept loop's next pass after its protocol has ended. The accept loop
// runs on the thread that calls run(); listeners, sockets and the select
// are the process-wide thread-blocking ones. Everything else (listen, run,
// shutdown, takeover, decorators, the connection limit, error counting) is
// Server's. A thread that cannot be started counts as one error of the
// server and drops its connection.
#pragma once

#include "libbase/SharedPtr.h"
#include "libserver/Server.h"

namespace tamrix {
namespace server {

class ProtocolFactory;
struct ServerConfig;

class ThreadedServer : public Server {
public:
    ThreadedServer(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory);
    // Not owned: the caller keeps the factory alive as long as the server.
    ThreadedServer(const ServerConfig& config, ProtocolFactory& factory);
    ~ThreadedServer() override;
};

} // namespace server
} // namespace tamrix
