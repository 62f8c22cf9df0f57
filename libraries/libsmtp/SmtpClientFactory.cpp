#include "libsmtp/SmtpClientFactory.h"

#include "libbase/Destructor.h"
#include "libnet/HostPort.h"
#include "libnet/PrioritySocketFactory.h"
#include "libnet/Socket.h"
#include "libssl/SecureSocketManager.h"
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpCommand.h"

#include <exception>

namespace tamrix {
namespace smtp {

namespace {

// Start-up step: the connect event to the listeners of the new client.
class RaiseConnect : public SmtpCommand {
public:
    void execute(SmtpClient& client) override { client.dispatcher().raise<ConnectEvent>(); }
};

// The owner of a client handed out: ends the conversation politely when
// the last pointer goes. A client that failed or stopped inside message
// data gets no QUIT (the server could not read it as a command); a QUIT
// that fails is of no interest any more.
struct SmtpClientWrapper {
    void operator()(SmtpClient* client) const
    {
        base::UniquePtr<SmtpClient> owned(client);
        if (client->state() != PROTOCOL_DATA && !client->failed()) {
            try {
                client->sendQuit();
            } catch (...) {
            }
        }
        client->dispatcher().raise<DisconnectEvent>();
    }
};

} // namespace

class SmtpClientFactory::Implementation {
public:
    // Called by the connector with each opened socket and the server it
    // was opened for; refers to the factory's command list and TLS
    // context, so that what is added later applies to every client made
    // afterwards.
    struct Helper {
        SmtpClientConfig client;
        const base::SharedPtr<SmtpCommands>* commands;
        const base::SharedPtr<ssl::SecureSocketManager>* manager;

        base::SharedPtr<SmtpClient> operator()(base::SharedPtr<net::Socket> socket, const base::Timeout&,
                                               const net::HostPort& server)
        {
            base::UniquePtr<SmtpClient> made;
            if (manager->empty())
                made = base::make_unique<SmtpClient>(socket, client, server.host());
            else
                made = base::make_unique<SmtpClient>(socket, *manager, client, server.host());
            made->setServerHost(server);
            // A client whose start-up failed is closed after the handler.
            std::exception_ptr failure;
            try {
                (*commands)->execute(*made);
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                made.reset();
                std::rethrow_exception(failure);
            }
            SmtpClient* raw = made.release();
            return base::SharedPtr<SmtpClient>(
                raw, base::make_counter_from_dtor(base::make_destructor(raw, SmtpClientWrapper())));
        }
    };

    Implementation(net::SocketFactory& factory, net::Resolver& resolver, const SmtpClientFactoryConfig& config)
        : socketFactory(factory), commands(base::make_shared<SmtpCommands>()),
          connector(factory, resolver, Helper{config.client, &commands, &secureSocketManager})
    {
        connector.connectTimeout = config.connectTimeout;
        connector.failedTimeout = config.failTimeout;
        connector.setServers(config.servers);
    }

    net::SocketFactory& socketFactory;
    base::SharedPtr<SmtpCommands> commands;
    base::SharedPtr<ssl::SecureSocketManager> secureSocketManager;
    net::PrioritySocketFactory<Helper> connector;
};

SmtpClientFactory::SmtpClientFactory(net::SocketFactory& socketFactory, net::Resolver& resolver,
                                     const SmtpClientFactoryConfig& config)
    : m_impl(base::make_unique<Implementation>(socketFactory, resolver, config))
{
    m_impl->commands->add(base::make_shared<RaiseConnect>(), 0);
    m_impl->commands->add(base::make_shared<Helo>(), 0);
}

SmtpClientFactory::~SmtpClientFactory() = default;

base::SharedPtr<SmtpClient> SmtpClientFactory::create()
{
    return m_impl->connector.connect(m_impl->connector.connectTimeout);
}

bool SmtpClientFactory::check(SmtpClient& client)
{
    if (client.failed())
        return false;
    try {
        client.sendRset();
    } catch (...) {
        return false;
    }
    return true;
}

net::SocketFactory& SmtpClientFactory::socketFactory()
{
    return m_impl->socketFactory;
}

void SmtpClientFactory::addSecureSocketManager(base::SharedPtr<ssl::SecureSocketManager> manager)
{
    m_impl->secureSocketManager = manager;
}

void SmtpClientFactory::addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator)
{
    m_impl->connector.add(decorator);
}

void SmtpClientFactory::addCommand(base::SharedPtr<SmtpCommand> command, int priority)
{
    m_impl->commands->add(command, priority);
}

} // namespace smtp
} // namespace tamrix
