/*
 * Creates pooled connections to one server, each passing a version handshake before the pool gets
 * it, and checks pooled ones for reuse.
 */
#include "libguardline/GuardlineClientFactory.h"

#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Request.h"
#include "libguardline/Response.h"
#include "libnet/Socket.h"
#include "libnet/SocketFactory.h"

namespace tamrix {
namespace guardline {

GuardlineClientFactory::GuardlineClientFactory(net::SocketFactory& factory, const net::SocketAddress& server,
                                               const base::Timeout& connectTimeout, unsigned int protocolId)
    : m_factory(factory), m_server(server), m_connectTimeout(connectTimeout), m_protocolId(protocolId)
{
}

GuardlineClientFactory::~GuardlineClientFactory() = default;

base::SharedPtr<GuardlineClient> GuardlineClientFactory::create()
{
    // The connect uses the same time-out as the handshake below; the local address is left
    // default.
    base::SharedPtr<GuardlineClient> client =
        GuardlineClient::create(m_factory.open(m_server, net::SocketAddress(), m_connectTimeout));
    VersionRequest request;
    request.protocolId = m_protocolId;
    Response response(RESPONSE_OK);
    // The deadline set here is not cleared before the client is returned to the pool.
    client->setTimeout(m_connectTimeout);
    client->query(REQUEST_VERSION, request, response);
    // Any non-OK code refuses the server; the client pointer is dropped with the throw.
    if (response.code != RESPONSE_OK)
        throw ProtocolIncompatible(m_server, __FILE__, __LINE__);
    return client;
}

bool GuardlineClientFactory::check(GuardlineClient& client)
{
    return client.isAlive();
}

} // namespace guardline
} // namespace tamrix
