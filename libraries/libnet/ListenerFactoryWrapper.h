// The base of listener-factory decorators: holds a factory (shared, or a
// reference the caller keeps alive) and forwards listen and clone to it
// unchanged; it binds to the wrapped factory's wait.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/ListenerFactory.h"

namespace tamrix {
namespace net {

class ListenerFactoryWrapper : public ListenerFactory {
public:
    explicit ListenerFactoryWrapper(base::SharedPtr<ListenerFactory> factory);
    // Not owned: the caller keeps the factory alive.
    explicit ListenerFactoryWrapper(ListenerFactory& factory);
    ~ListenerFactoryWrapper() override;

    using ListenerFactory::listen;
    base::SharedPtr<Listener> listen(const SocketAddress& local, unsigned int backlog) override;
    base::SharedPtr<Listener> clone(base::SharedPtr<const Listener> other) override;

    ListenerFactory& listenerFactory() { return *m_factory; }
    const ListenerFactory& listenerFactory() const { return *m_factory; }

private:
    base::SharedPtr<ListenerFactory> m_factory;
};

} // namespace net
} // namespace tamrix
