// A connection server: listening sockets, a protocol factory that makes a
// protocol for each accepted connection, and a task scheduler that runs the
// protocols concurrently (fibers of one thread or threads, chosen by the
// scheduler and the two factories). run() executes the accept loop and
// returns when it has ended; shutdown, errors and connections may come from
// other threads. A new server can take over the listening sockets of an old
// one (takeover) so that the ports stay open while it replaces the old one.
// A connection over the limit waits in the backlog, or, with
// refuseOverLimit, is refused (the factory's refuse) and closed at once.
//
// Calling order: construct, add decorators, listen or takeover, run() on a
// thread of its own, shutdown, wait for run() to return, destroy. Failures
// of listen and takeover propagate; failures inside the accept loop are
// counted by errors().
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/UniquePtr.h"
#include "libserver/ShutdownMode.h"

namespace tamrix {
namespace net {
class ListenerDecorator;
class ListenerFactory;
class SelectFactory;
class SocketAddress;
class SocketDecorator;
}

namespace server {

class ProtocolFactory;
class ServerTaskScheduler;
struct ServerConfig;

class Server : public base::Task {
public:
    Server(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory,
           base::SharedPtr<net::ListenerFactory> listenerFactory, base::SharedPtr<net::SelectFactory> selectFactory,
           base::SharedPtr<ServerTaskScheduler> scheduler);
    ~Server() override;

    // Returns the bound address, with the real port when port 0 was asked.
    net::SocketAddress listen(const net::SocketAddress& address, unsigned int backlog);
    net::SocketAddress listen(const net::SocketAddress& address);
    // On the IPv4 any-address.
    net::SocketAddress listen(unsigned short port);
    net::SocketAddress listen(unsigned short port, unsigned int backlog);
    // Clones every listener of the other server through this server's
    // (decorated) listener factory; the other server is not changed. The
    // connections still running on the other server count against this
    // server's connection limit until they end.
    void takeover(const Server& other);
    // Decorators affect listeners opened or cloned after they were added.
    void addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator);
    void addListenerDecorator(base::SharedPtr<net::ListenerDecorator> decorator);

    void run() override;
    void shutdown(ShutdownMode mode);
    // The errors since the previous call.
    int errors() const;
    // The connections running now.
    unsigned int connections() const;

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

private:
    struct Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace server
} // namespace tamrix
