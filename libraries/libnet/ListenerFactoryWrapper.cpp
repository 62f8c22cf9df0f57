#include "libnet/ListenerFactoryWrapper.h"

#include "libdebug/Assert.h"
#include "libnet/Listener.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

namespace {

// The wait of another factory. It is protected in ListenerFactory; naming
// the accessor through a derived class makes it reachable for any factory.
struct WaitAccess : ListenerFactory {
    static Wait& of(const base::SharedPtr<ListenerFactory>& factory)
    {
        TAMRIX_ASSERT(!factory.empty());
        Wait& (ListenerFactory::*accessor)() const = &WaitAccess::wait;
        return ((*factory).*accessor)();
    }
};

} // namespace

ListenerFactoryWrapper::ListenerFactoryWrapper(base::SharedPtr<ListenerFactory> factory)
    : ListenerFactory(WaitAccess::of(factory)), m_factory(factory)
{
}

ListenerFactoryWrapper::ListenerFactoryWrapper(ListenerFactory& factory)
    : ListenerFactoryWrapper(base::fake_shared(factory))
{
}

ListenerFactoryWrapper::~ListenerFactoryWrapper() = default;

base::SharedPtr<Listener> ListenerFactoryWrapper::listen(const SocketAddress& local, unsigned int backlog)
{
    return m_factory->listen(local, backlog);
}

base::SharedPtr<Listener> ListenerFactoryWrapper::clone(base::SharedPtr<const Listener> other)
{
    return m_factory->clone(other);
}

} // namespace net
} // namespace tamrix
