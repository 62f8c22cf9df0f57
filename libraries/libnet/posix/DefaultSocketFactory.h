// Makes non-blocking TCP sockets (IPv4, or IPv6 when either address is
// IPv6) and local socket pairs, all bound to the factory's wait: the
// process-wide thread-blocking one, or the wait given to the constructor.
// open connects within the time-out (OperationTimedOut from the wait; 0 only
// tests whether the connection already stands) and throws io::IoException
// ("connect") for a refused or failed connection; the new descriptor is
// closed on every failure. One process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/SocketFactory.h"

namespace tamrix {
namespace net {

class DefaultSocketFactory : public SocketFactory, public base::Singleton<DefaultSocketFactory> {
public:
    DefaultSocketFactory();
    explicit DefaultSocketFactory(Wait& wait);
    ~DefaultSocketFactory() override;

    using SocketFactory::open;
    // Binds to local unless it is SocketAddress::ANY or ANY_V6.
    base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local,
                                 const base::Timeout& connectTimeout) override;
    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) override;
    // Local-domain ends; they have no IP addresses.
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override;
    // The process-wide DefaultListenerFactory, whatever this factory's wait.
    ListenerFactory& listenerFactory() override;
};

} // namespace net
} // namespace tamrix
