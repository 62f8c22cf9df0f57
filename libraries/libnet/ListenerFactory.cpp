/*
 * Provides the listen conveniences, which build a SocketAddress and pass DEFAULT_LISTEN_BACKLOG to
 * the pure virtual listen, plus a static reader of a listener's handle.
 */
#include "libnet/ListenerFactory.h"

#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

ListenerFactory::ListenerFactory(Wait& wait) : m_wait(wait)
{
}

ListenerFactory::~ListenerFactory() = default;

base::SharedPtr<Listener> ListenerFactory::listen(const IpAddress& address, unsigned short port)
{
    return listen(SocketAddress(address, port), DEFAULT_LISTEN_BACKLOG);
}

base::SharedPtr<Listener> ListenerFactory::listen(unsigned short port)
{
    return listen(IpAddress::ANY, port);
}

int ListenerFactory::getHandle(const Listener& listener)
{
    return listener.handle();
}

} // namespace net
} // namespace tamrix
