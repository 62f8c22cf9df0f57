/*
 * Keeps the store and the server in one heap-allocated implementation, so the header names neither
 * type. The add overloads register objects in the store, wrapping scalars and tables in their
 * adapter objects first. listen, takeover, run and shutdown go straight to the server, which
 * answers from that same store.
 */
#include "libsnmp/engine/Engine.h"

#include "libnet/SocketAddress.h"
#include "libsnmp/engine/EitherServer.h"
#include "libsnmp/scalar/Object.h"
#include "libsnmp/scalar/Scalar.h"
#include "libsnmp/store/Store.h"
#include "libsnmp/table/Object.h"
#include "libsnmp/table/Table.h"
#include "libsnmp/tcp/ServerConfig.h"
#include "libsnmp/udp/ServerConfig.h"

namespace tamrix {
namespace snmp {
namespace engine {

// The store first: the server, built over it, goes first on destruction.
struct Engine::Implementation {
    // m_store is built before m_server because it is declared first, so the server is handed a
    // finished store as its root object.
    template <class Config>
    explicit Implementation(const Config& config) : m_server(config, m_store)
    {
    }

    store::Store m_store;
    EitherServer m_server;
};

Engine::Engine(const udp::ServerConfig& config) : m_impl(new Implementation(config))
{
}

Engine::Engine(const tcp::ServerConfig& config) : m_impl(new Implementation(config))
{
}

Engine::~Engine() = default;

void Engine::add(const data::ObjectId& id, base::SharedPtr<scalar::Scalar> scalar)
{
    // The store holds only objects, so the scalar is registered through a scalar::Object adapter.
    m_impl->m_store.add(id, base::make_shared<scalar::Object>(scalar));
}

void Engine::add(const data::ObjectId& id, base::SharedPtr<table::Table> table)
{
    m_impl->m_store.add(id, base::make_shared<table::Object>(table));
}

// Objects that already implement the store interface are registered as given, with no adapter.
void Engine::add(const data::ObjectId& id, base::SharedPtr<object::Object> object)
{
    m_impl->m_store.add(id, object);
}

net::SocketAddress Engine::listen(const net::SocketAddress& address)
{
    return m_impl->m_server.listen(address);
}

net::SocketAddress Engine::listen(unsigned short port)
{
    return m_impl->m_server.listen(port);
}

void Engine::takeover(const Engine& other)
{
    // Reaches into the other engine's implementation so that its server is handed to this engine's
    // server.
    m_impl->m_server.takeover(other.m_impl->m_server);
}

void Engine::run()
{
    m_impl->m_server.run();
}

void Engine::shutdown()
{
    m_impl->m_server.shutdown();
}

} // namespace engine
} // namespace snmp
} // namespace tamrix
