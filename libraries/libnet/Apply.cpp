/*
 * Builds wrappers that pass each socket or listener an inner object produces through a decorator
 * before handing it out. DecoratorListener decorates every socket it accepts.
 * DecoratorListenerDecorator adapts a socket decorator into a listener decorator, so
 * DecoratorListenerFactory can decorate every listener from listen or clone.
 * DecoratorSocketFactory decorates opened, cloned and paired sockets, and wraps its inner
 * factory's listener factory once, when constructed, so sockets accepted there are decorated as
 * well. The apply overloads either call a decorator directly or build one of these wrappers.
 */
#include "libnet/Apply.h"

#include "libbase/Timeout.h"
#include "libnet/ListenerDecorator.h"
#include "libnet/ListenerFactoryWrapper.h"
#include "libnet/ListenerWrapper.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketFactoryWrapper.h"

#include <utility>

namespace tamrix {
namespace net {

namespace {

class DecoratorListener : public ListenerWrapper {
public:
    DecoratorListener(base::SharedPtr<Listener> listener, base::SharedPtr<SocketDecorator> decorator)
        : ListenerWrapper(listener), m_decorator(decorator)
    {
    }

    using ListenerWrapper::accept;
    // The inner accept runs first and the decorator sees only what it returned; if the inner call
    // throws, the decorator is never called. The using declaration above keeps the base's other
    // accept overloads from being hidden by this override.
    base::SharedPtr<Socket> accept(const base::Timeout& timeout, SocketAddress* peer) override
    {
        return m_decorator->apply(ListenerWrapper::accept(timeout, peer));
    }

private:
    base::SharedPtr<SocketDecorator> m_decorator;
};

class DecoratorListenerDecorator : public ListenerDecorator {
public:
    explicit DecoratorListenerDecorator(base::SharedPtr<SocketDecorator> decorator) : m_decorator(decorator) {}

    // Each call builds a new DecoratorListener, and all of them share this object's socket
    // decorator.
    base::SharedPtr<Listener> apply(base::SharedPtr<Listener> listener) override
    {
        return base::SharedPtr<Listener>(new DecoratorListener(listener, m_decorator));
    }

private:
    base::SharedPtr<SocketDecorator> m_decorator;
};

class DecoratorListenerFactory : public ListenerFactoryWrapper {
public:
    DecoratorListenerFactory(base::SharedPtr<ListenerFactory> factory, base::SharedPtr<ListenerDecorator> decorator)
        : ListenerFactoryWrapper(factory), m_decorator(decorator)
    {
    }

    using ListenerFactoryWrapper::listen;
    // Listeners from both listen and clone go through the listener decorator, so a cloned listener
    // gets the same decoration as a new one.
    base::SharedPtr<Listener> listen(const SocketAddress& local, unsigned int backlog) override
    {
        return m_decorator->apply(ListenerFactoryWrapper::listen(local, backlog));
    }

    base::SharedPtr<Listener> clone(base::SharedPtr<const Listener> other) override
    {
        return m_decorator->apply(ListenerFactoryWrapper::clone(other));
    }

private:
    base::SharedPtr<ListenerDecorator> m_decorator;
};

class DecoratorSocketFactory : public SocketFactoryWrapper {
public:
    // factory->listenerFactory() yields a reference, so the reference overload of net::apply wraps
    // it here, once. listenerFactory() then returns that same wrapped factory on every call, and
    // its listeners decorate accepted sockets with this decorator.
    DecoratorSocketFactory(base::SharedPtr<SocketFactory> factory, base::SharedPtr<SocketDecorator> decorator)
        : SocketFactoryWrapper(factory),
          m_decorator(decorator),
          m_listenerFactory(net::apply(decorator, factory->listenerFactory()))
    {
    }

    using SocketFactoryWrapper::open;
    base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local,
                                 const base::Timeout& connectTimeout) override
    {
        return m_decorator->apply(SocketFactoryWrapper::open(remote, local, connectTimeout));
    }

    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) override
    {
        return m_decorator->apply(SocketFactoryWrapper::clone(other));
    }

    // The second end is decorated before the first; if that call throws, neither end is returned.
    // The pair keeps its original order.
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override
    {
        std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> pair = SocketFactoryWrapper::socketpair();
        base::SharedPtr<Socket> second = m_decorator->apply(pair.second);
        base::SharedPtr<Socket> first = m_decorator->apply(pair.first);
        return std::make_pair(first, second);
    }

    ListenerFactory& listenerFactory() override { return *m_listenerFactory; }

private:
    base::SharedPtr<SocketDecorator> m_decorator;
    base::SharedPtr<ListenerFactory> m_listenerFactory;
};

} // namespace

base::SharedPtr<Listener> apply(base::SharedPtr<ListenerDecorator> decorator, base::SharedPtr<Listener> listener)
{
    return decorator->apply(listener);
}

base::SharedPtr<Socket> apply(base::SharedPtr<SocketDecorator> decorator, base::SharedPtr<Socket> socket)
{
    return decorator->apply(socket);
}

// Does directly what DecoratorListenerDecorator::apply does, without building the adapter.
base::SharedPtr<Listener> apply(base::SharedPtr<SocketDecorator> decorator, base::SharedPtr<Listener> listener)
{
    return base::SharedPtr<Listener>(new DecoratorListener(listener, decorator));
}

base::SharedPtr<ListenerFactory> apply(base::SharedPtr<ListenerDecorator> decorator,
                                       base::SharedPtr<ListenerFactory> factory)
{
    return base::SharedPtr<ListenerFactory>(new DecoratorListenerFactory(factory, decorator));
}

base::SharedPtr<ListenerFactory> apply(base::SharedPtr<SocketDecorator> decorator,
                                       base::SharedPtr<ListenerFactory> factory)
{
    // The socket decorator is adapted into a listener decorator, and the listener-decorator
    // overload builds the factory.
    base::SharedPtr<ListenerDecorator> listenerDecorator(new DecoratorListenerDecorator(decorator));
    return apply(listenerDecorator, factory);
}

base::SharedPtr<ListenerFactory> apply(base::SharedPtr<SocketDecorator> decorator, ListenerFactory& factory)
{
    return apply(decorator, base::fake_shared(factory));
}

base::SharedPtr<SocketFactory> apply(base::SharedPtr<SocketDecorator> decorator,
                                     base::SharedPtr<SocketFactory> factory)
{
    return base::SharedPtr<SocketFactory>(new DecoratorSocketFactory(factory, decorator));
}

base::SharedPtr<SocketFactory> apply(base::SharedPtr<SocketDecorator> decorator, SocketFactory& factory)
{
    return apply(decorator, base::fake_shared(factory));
}

} // namespace net
} // namespace tamrix
