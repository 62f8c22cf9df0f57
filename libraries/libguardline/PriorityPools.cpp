#include "libguardline/PriorityPools.h"

#include "libguardline/GuardlineClient.h"
#include "libguardline/GuardlineClientFactory.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Response.h"
#include "libio/IoException.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libscheduler/FiberExceptions.h"
#include "libthread/SharedPool.h"

#include <algorithm>

namespace tamrix {
namespace guardline {

namespace {

std::uint32_t toUint32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// A version exchange carrying the client's protocol id and no peer id.
void askVersion(ClientPool& pool, const GuardlineClientPoolConfig& config, Response& response)
{
    VersionRequest request;
    request.protocolId = toProtocolId(config.protocolVersion);
    pool.query(REQUEST_VERSION, request, response);
}

} // namespace

class ClientPool::Implementation {
public:
    Implementation(net::SocketFactory& socketFactory, const GuardlineClientPoolConfig& c,
                   const net::SocketAddress& s)
        : m_config(c),
          m_server(s),
          m_factory(socketFactory, s, c.connectTimeout, toProtocolId(c.protocolVersion)),
          m_event(socketFactory),
          m_pool(m_factory, m_event, c.averageTime, c.initialPoolSize)
    {
    }

    const GuardlineClientPoolConfig& m_config;
    const net::SocketAddress m_server;
    GuardlineClientFactory m_factory;
    net::SocketSharedPoolEvent m_event;
    // Destroyed first: it closes the idle connections.
    thread::SharedPool<GuardlineClient> m_pool;
};

ClientPool::ClientPool(net::SocketFactory& factory, const GuardlineClientPoolConfig& config,
                       const net::SocketAddress& server)
    : m_impl(new Implementation(factory, config, server))
{
}

ClientPool::~ClientPool() = default;

void ClientPool::query(RequestCode code, const Request& request, Response& response)
{
    base::SharedPtr<GuardlineClient> client;
    try {
        client = m_impl->m_pool.acquire();
    } catch (const io::IoException&) {
        throw GuardlineUnavailable("query", m_impl->m_server, __FILE__, __LINE__);
    }
    // A failure from here on returns the connection unmarked: it is closed.
    client->setTimeout(m_impl->m_config.dataTimeout);
    client->query(code, request, response);
    m_impl->m_pool.reuse(client);
}

std::uint64_t ClientPool::id()
{
    Response response(RESPONSE_OK);
    askVersion(*this, m_impl->m_config, response);
    return response.peerId;
}

std::uint32_t ClientPool::version()
{
    Response response(RESPONSE_OK);
    askVersion(*this, m_impl->m_config, response);
    return response.protocolId;
}

bool ClientPool::ping()
{
    PingRequest request;
    Response response(RESPONSE_OK);
    try {
        query(REQUEST_PING, request, response);
    } catch (const scheduler::AbortFiber&) {
        // Not a failure of the server: the fiber is asked to end.
        throw;
    } catch (...) {
        return false;
    }
    return response.code == RESPONSE_OK;
}

void ClientPool::flush()
{
    m_impl->m_pool.flush();
}

const net::SocketAddress& ClientPool::serverAddress() const
{
    return m_impl->m_server;
}

std::uint32_t ClientPool::connections() const
{
    return toUint32(m_impl->m_pool.size());
}

std::uint32_t ClientPool::requests() const
{
    return toUint32(m_impl->m_pool.requests());
}

} // namespace guardline
} // namespace tamrix
