/*
 * Forwards each listener call to a shared wrapped listener, and takes the wrapper's own wait from
 * that listener, so waiting on the wrapper blocks the same way the wrapped one does.
 */
#include "libnet/ListenerWrapper.h"

#include "libdebug/Assert.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

namespace {

Wait& waitOf(const base::SharedPtr<Listener>& listener)
{
    TAMRIX_ASSERT(!listener.empty());
    return Waitable::getWait(*listener);
}

} // namespace

// The Listener base is built before m_listener, so waitOf takes the wait from the parameter and
// asserts it is not null.
ListenerWrapper::ListenerWrapper(base::SharedPtr<Listener> listener)
    : Listener(waitOf(listener)), m_listener(listener)
{
}

ListenerWrapper::~ListenerWrapper() = default;

int ListenerWrapper::handle() const
{
    return getHandle(*m_listener);
}

base::SharedPtr<Socket> ListenerWrapper::accept(const base::Timeout& timeout, SocketAddress* peer)
{
    return m_listener->accept(timeout, peer);
}

SocketAddress ListenerWrapper::localAddress() const
{
    return m_listener->localAddress();
}

} // namespace net
} // namespace tamrix
