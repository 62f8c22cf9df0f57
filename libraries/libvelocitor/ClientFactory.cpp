/*
 * Builds velocitor clients for the pool: a priority socket factory connects, and the Helper turns
 * each socket into a client by sending the configured setup and checking the server's answer. The
 * Implementation holds a copy of the config and the connector, which create() and check() use.
 */
#include "libvelocitor/ClientFactory.h"

#include "libnet/PrioritySocketFactory.h"
#include "libnet/Socket.h"
#include "libvelocitor/ClientPoolConfig.h"
#include "libvelocitor/Packet.h"
#include "libvelocitor/Protocol.h"
#include "libvelocitor/ProtocolSetup.h"
#include "libvelocitor/VersionMismatch.h"

namespace tamrix {
namespace velocitor {

namespace {

// The setup record as packet 1, used for both the request and the answer.
typedef Packet<ProtocolSetup, SETUP_PACKET_ID> SetupPacket;

} // namespace

class ClientFactory::Implementation {
public:
    // Turns a connected socket into a client that passed the handshake.
    class Helper {
    public:
        explicit Helper(const ProtocolSetup& setup) : m_setup(setup) {}

        base::SharedPtr<Client> operator()(base::SharedPtr<net::Socket> socket, const base::Timeout& timeout) const
        {
            base::SharedPtr<Client> client = base::make_shared<Client>(socket);
            // Set before the handshake so it cannot wait past the time-out.
            client->setTimeout(timeout);
            client->send(m_setup);
            SetupPacket answer;
            client->receive(answer);
            // Only the version is compared; the answer's name and parameters are ignored.
            if (m_setup.version != answer.version)
                throw VersionMismatch(m_setup.version, answer.version, client->peerAddress(), __FILE__, __LINE__);
            return client;
        }

    private:
        SetupPacket m_setup;
    };

    Implementation(net::SocketFactory& factory, net::Resolver& resolver, const ClientPoolConfig& c)
        : config(c), connector(factory, resolver, Helper(ProtocolSetup(c.version, c.name, c.setup)))
    {
        connector.connectTimeout = config.connectTimeout;
        connector.failedTimeout = config.failTimeout;
        // The time-outs and servers go to the connector after construction, as it takes only the
        // factory, resolver and helper.
        connector.setServers(config.servers);
    }

    ClientPoolConfig config;
    net::PrioritySocketFactory<Helper> connector;
};

ClientFactory::ClientFactory(net::SocketFactory& factory, net::Resolver& resolver, const ClientPoolConfig& config)
    : m_impl(new Implementation(factory, resolver, config))
{
}

ClientFactory::~ClientFactory() = default;

base::SharedPtr<Client> ClientFactory::create()
{
    return m_impl->connector.connect(m_impl->connector.connectTimeout);
}

bool ClientFactory::check(Client& client)
{
    return client.isAlive();
}

} // namespace velocitor
} // namespace tamrix
