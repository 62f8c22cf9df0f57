/*
 * Connects the pool's sessions and decides which idle ones may be lent again. The
 * PrioritySocketFactory picks and connects a socket and hands it to Helper, which sets the
 * handshake deadline and runs SvdbClient::create. retire() and isCurrent() compare session serials
 * against a mark.
 */
#include "libsvproto/SvdbClientFactory.h"

#include "libnet/Socket.h"
#include "libsvproto/SvdbClientPoolConfig.h"

namespace tamrix {
namespace svproto {

base::SharedPtr<SvdbClient> SvdbClientFactory::Helper::operator()(base::SharedPtr<net::Socket> socket,
                                                                  const base::Timeout& timeout)
{
    // This deadline bounds the handshake only; query() sets the data time-out before each
    // exchange.
    socket->setConnectionTimeout(timeout);
    return SvdbClient::create(socket, m_config);
}

SvdbClientFactory::SvdbClientFactory(net::SocketFactory& socketFactory, net::Resolver& resolver,
                                     const SvdbClientPoolConfig& config)
    : m_connector(socketFactory, resolver, Helper(config)), m_firstCurrent(0)
{
    // m_firstCurrent starts at 0, so every session counts as current until the first retire().
    m_connector.connectTimeout = config.connectTimeout;
    m_connector.failedTimeout = config.failTimeout;
    m_connector.setServers(config.servers);
}

SvdbClientFactory::~SvdbClientFactory() = default;

base::SharedPtr<SvdbClient> SvdbClientFactory::create()
{
    return m_connector.connect(m_connector.connectTimeout);
}

bool SvdbClientFactory::check(SvdbClient& client)
{
    // isCurrent goes first, so a retired session is refused without probing its socket.
    return isCurrent(client) && client.isAlive();
}

void SvdbClientFactory::retire()
{
    // Serials start at 1, and every later session gets a larger one.
    m_firstCurrent = SvdbClient::nextSerial();
}

bool SvdbClientFactory::isCurrent(const SvdbClient& client) const
{
    return client.serial() >= m_firstCurrent;
}

} // namespace svproto
} // namespace tamrix
