/*
 * Each operation goes to whichever of the two server pointers the constructor filled, trying UDP
 * first and then TCP; the other pointer stays empty for the object's life. The "no server"
 * assertion is reached only if neither pointer is set.
 */
#include "libsnmp/engine/EitherServer.h"

#include "libbase/Singleton.h"
#include "libdebug/Assert.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultDatagramSocketFactory.h"
#include "libserver/ServerConfig.h"
#include "libserver/ShutdownMode.h"
#include "libsnmp/tcp/Server.h"
#include "libsnmp/udp/Server.h"

namespace tamrix {
namespace snmp {
namespace engine {

// The UDP server gets its sockets from the shared instance of the default datagram socket factory;
// m_tcp is left empty.
EitherServer::EitherServer(const udp::ServerConfig& config, object::Object& root)
    : m_udp(base::make_shared<udp::Server>(config, root, net::DefaultDatagramSocketFactory::instance()))
{
}

EitherServer::EitherServer(const tcp::ServerConfig& config, object::Object& root)
    : m_tcp(base::make_shared<tcp::Server>(config, root))
{
}

EitherServer::~EitherServer() = default;

net::SocketAddress EitherServer::listen(const net::SocketAddress& address)
{
    if (!m_udp.empty())
        return m_udp->listen(address);
    // Unlike UDP, a TCP listen needs a backlog, and the server library's default is used.
    if (!m_tcp.empty())
        return m_tcp->listen(address, server::DEFAULT_LISTEN_BACKLOG);
    TAMRIX_FAIL("no server");
}

net::SocketAddress EitherServer::listen(unsigned short port)
{
    // Binds the any address, so the port answers on every local interface.
    return listen(net::SocketAddress(net::IpAddress::ANY, port));
}

void EitherServer::takeover(const EitherServer& other)
{
    // The assertion stops a takeover from a server of the other transport before the empty pointer
    // of the other object is dereferenced.
    if (!m_udp.empty()) {
        TAMRIX_ASSERT(!other.m_udp.empty());
        m_udp->takeover(*other.m_udp);
        return;
    }
    if (!m_tcp.empty()) {
        TAMRIX_ASSERT(!other.m_tcp.empty());
        m_tcp->takeover(*other.m_tcp);
        return;
    }
    TAMRIX_FAIL("no server");
}

void EitherServer::run()
{
    if (!m_udp.empty())
        return m_udp->run();
    if (!m_tcp.empty())
        return m_tcp->run();
    TAMRIX_FAIL("no server");
}

void EitherServer::shutdown()
{
    if (!m_udp.empty())
        return m_udp->shutdown();
    // The TCP server is shut down in mode SHUTDOWN_ALL; the UDP server takes no mode.
    if (!m_tcp.empty())
        return m_tcp->shutdown(server::SHUTDOWN_ALL);
    TAMRIX_FAIL("no server");
}

} // namespace engine
} // namespace snmp
} // namespace tamrix
