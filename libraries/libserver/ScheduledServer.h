// The connection server whose accept loop and connections all run as fibers
// of one scheduler on the thread that calls run(): one listener fiber, one
// fiber per connection. Its listeners, the sockets they accept and its
// select park only the calling fiber, so a connection that waits (for its
// socket, or for a worker thread through a job queue) lets the others go
// on. A blocking call outside the scheduler-aware objects stalls every
// connection of the server.
#pragma once

#include "libbase/SharedPtr.h"
#include "libserver/Server.h"

namespace tamrix {
namespace server {

class ProtocolFactory;
struct ServerConfig;

class ScheduledServer : public Server {
public:
    ScheduledServer(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory);
    // Not owned: the caller keeps the factory alive as long as the server.
    ScheduledServer(const ServerConfig& config, ProtocolFactory& factory);
    ~ScheduledServer() override;
};

} // namespace server
} // namespace tamrix
