// Makes non-blocking listening TCP sockets bound to the factory's wait (the
// process-wide thread-blocking one, or the wait given to the constructor),
// and clones of other listeners over a duplicate descriptor: the listening
// socket stays open while any duplicate is open, which is how a new server
// takes over its predecessor's ports. IPv6 listeners accept IPv6 only.
// Failing calls throw io::IoException ("socket", "setsockopt", "bind",
// "listen", "dup", "fcntl"); the descriptor is closed on failure. One
// process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/ListenerFactory.h"

namespace tamrix {
namespace net {

class DefaultListenerFactory : public ListenerFactory, public base::Singleton<DefaultListenerFactory> {
public:
    DefaultListenerFactory();
    explicit DefaultListenerFactory(Wait& wait);
    ~DefaultListenerFactory() override;

    using ListenerFactory::listen;
    base::SharedPtr<Listener> listen(const SocketAddress& local, unsigned int backlog) override;
    base::SharedPtr<Listener> clone(base::SharedPtr<const Listener> other) override;
};

} // namespace net
} // namespace tamrix
