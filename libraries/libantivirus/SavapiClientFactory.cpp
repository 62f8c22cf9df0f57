/*
 * Builds the pooled antivirus connections. create() opens a socket to the configured address
 * through the shared socket factory, wraps it in a SavapiClient and then sends the configured
 * options one after another. check() lets the pool test a connection it already holds. The
 * settings are copied at construction, so later changes to the caller's copy never reach new
 * connections.
 */
#include "libantivirus/SavapiClientFactory.h"

#include "libnet/Socket.h"
#include "libnet/SocketFactory.h"

namespace tamrix {
namespace antivirus {

SavapiClientFactory::SavapiClientFactory(const base::SharedPtr<net::SocketFactory>& sockets,
                                         const AviraSavapiConfig& config)
    : m_sockets(sockets), m_config(config)
{
}

SavapiClientFactory::~SavapiClientFactory() = default;

base::SharedPtr<SavapiClient> SavapiClientFactory::create()
{
    const base::SharedPtr<net::Socket> socket =
        m_sockets->open(m_config.address, net::SocketAddress::ANY, m_config.connectTimeout);
    // The connect time-out is used twice: once for the socket connect and once, handed to the
    // client, for its greeting and option dialogue.
    const base::SharedPtr<SavapiClient> client = SavapiClient::create(socket, m_config.connectTimeout);
    // Each setter is one option dialogue with the daemon, so the call order here is the order of
    // the SET lines the daemon receives.
    client->setProductID(m_config.productId);
    client->setScanTimeout(m_config.scanTimeout);
    client->setDetection(m_config.detectionSet);
    client->setArcScan(m_config.archiveScan);
    client->setArcMaxRecursion(m_config.archiveMaxRecursion);
    client->setArcMaxFileCount(m_config.archiveMaxFileCount);
    client->setArcMaxSize(m_config.archiveMaxSize);
    return client;
}

bool SavapiClientFactory::check(SavapiClient& client)
{
    return client.isAlive();
}

} // namespace antivirus
} // namespace tamrix
