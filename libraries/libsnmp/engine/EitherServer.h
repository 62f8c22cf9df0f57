// The one server of an engine, UDP or TCP, chosen by the constructor: every
// operation goes to the server it holds. takeover() from a server of the
// other transport is an assertion failure; failures of listen pass from
// the socket factories.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"

namespace tamrix {
namespace net {
class SocketAddress;
}

namespace snmp {
namespace object {
class Object;
}
namespace tcp {
class Server;
struct ServerConfig;
} // namespace tcp
namespace udp {
class Server;
struct ServerConfig;
} // namespace udp

namespace engine {

class EitherServer : public base::Task {
public:
    // The root must outlive the server.
    EitherServer(const udp::ServerConfig& config, object::Object& root);
    EitherServer(const tcp::ServerConfig& config, object::Object& root);
    ~EitherServer() override;

    net::SocketAddress listen(const net::SocketAddress& address);
    net::SocketAddress listen(unsigned short port);
    void takeover(const EitherServer& other);
    void run() override;
    void shutdown();

private:
    base::SharedPtr<udp::Server> m_udp;
    base::SharedPtr<tcp::Server> m_tcp;
};

} // namespace engine
} // namespace snmp
} // namespace tamrix
