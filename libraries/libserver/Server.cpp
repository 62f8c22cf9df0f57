/*
 * Keeps the server's parts in Implementation and routes each call to them. listen and takeover
 * fill the listener list through the listener factory in use at that moment. run registers those
 * listeners with the select and then hands the listener task to the scheduler. shutdown, errors
 * and connections only ask that task.
 */
#include "libserver/Server.h"

#include "libnet/Apply.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/ListenerFactory.h"
#include "libnet/Select.h"
#include "libnet/SelectFactory.h"
#include "libnet/SocketAddress.h"
#include "libserver/ListenerTask.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ServerConfig.h"
#include "libserver/ServerTaskScheduler.h"

#include <list>

namespace tamrix {
namespace server {

// Released in reverse order: the listener task first, the protocol factory
// last; the listener task refers to the configuration copy.
struct Server::Implementation {
    // Members are built in declaration order, so select exists before listenerTask takes it, and
    // the task gets this->config, the member copy that outlives the caller's argument.
    Implementation(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory,
                   base::SharedPtr<net::ListenerFactory> listenerFactory,
                   base::SharedPtr<net::SelectFactory> selectFactory, base::SharedPtr<ServerTaskScheduler> scheduler)
        : config(config),
          protocolFactory(factory),
          listenerFactory(listenerFactory),
          scheduler(scheduler),
          select(selectFactory->create()),
          listenerTask(new ListenerTask(this->config, factory, scheduler, select))
    {
    }

    ServerConfig config;
    base::SharedPtr<ProtocolFactory> protocolFactory;
    base::SharedPtr<net::ListenerFactory> listenerFactory;
    base::SharedPtr<ServerTaskScheduler> scheduler;
    // Every listener opened or cloned; run() gives each to the select.
    std::list<base::SharedPtr<net::Listener>> listeners;
    base::SharedPtr<net::Select> select;
    base::SharedPtr<ListenerTask> listenerTask;
};

Server::Server(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory,
               base::SharedPtr<net::ListenerFactory> listenerFactory, base::SharedPtr<net::SelectFactory> selectFactory,
               base::SharedPtr<ServerTaskScheduler> scheduler)
    : m_impl(new Implementation(config, factory, listenerFactory, selectFactory, scheduler))
{
}

Server::~Server() = default;

net::SocketAddress Server::listen(const net::SocketAddress& address, unsigned int backlog)
{
    // Uses the current, possibly decorated, factory, so decorators added later do not reach this
    // listener.
    base::SharedPtr<net::Listener> listener = m_impl->listenerFactory->listen(address, backlog);
    m_impl->listeners.push_back(listener);
    // Read back from the listener, so a request for port 0 returns the port actually bound.
    return listener->localAddress();
}

net::SocketAddress Server::listen(const net::SocketAddress& address)
{
    return listen(address, DEFAULT_LISTEN_BACKLOG);
}

net::SocketAddress Server::listen(unsigned short port)
{
    return listen(port, DEFAULT_LISTEN_BACKLOG);
}

net::SocketAddress Server::listen(unsigned short port, unsigned int backlog)
{
    return listen(net::SocketAddress(net::IpAddress::ANY, port), backlog);
}

void Server::takeover(const Server& other)
{
    const std::list<base::SharedPtr<net::Listener>>& theirs = other.m_impl->listeners;
    for (std::list<base::SharedPtr<net::Listener>>::const_iterator it = theirs.begin(); it != theirs.end(); ++it)
        m_impl->listeners.push_back(m_impl->listenerFactory->clone(*it));
    // Only the listeners the other server holds now are cloned; later ones of it are not.
    m_impl->listenerTask->shareConnectionCount(*other.m_impl->listenerTask);
}

void Server::addSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator)
{
    // Replaces the factory with its decorated form; listeners already in the list keep what they
    // were made with.
    m_impl->listenerFactory = net::apply(decorator, m_impl->listenerFactory);
}

void Server::addListenerDecorator(base::SharedPtr<net::ListenerDecorator> decorator)
{
    m_impl->listenerFactory = net::apply(decorator, m_impl->listenerFactory);
}

void Server::run()
{
    // Only listeners present when run starts are watched; one opened afterwards never reaches the
    // select.
    for (std::list<base::SharedPtr<net::Listener>>::iterator it = m_impl->listeners.begin();
         it != m_impl->listeners.end(); ++it)
        m_impl->select->add(*it, net::IoFlags(net::IO_READ));
    // Blocks until the accept loop ends, whether the scheduler runs it as a fiber or on this
    // thread.
    m_impl->scheduler->run(*m_impl->listenerTask);
}

void Server::shutdown(ShutdownMode mode)
{
    // Only forwards the mode; run() returns once the accept loop has acted on it and ended.
    m_impl->listenerTask->shutdown(mode);
}

int Server::errors() const
{
    return m_impl->listenerTask->errors();
}

unsigned int Server::connections() const
{
    return m_impl->listenerTask->connections();
}

} // namespace server
} // namespace tamrix
