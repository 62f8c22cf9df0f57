// Makes non-blocking UDP sockets (IPv6 when either address is IPv6, else
// IPv4), bound to the local address and connected to the peer unless that
// is SocketAddress::ANY or ANY_V6; all bound to the factory's wait: the
// process-wide thread-blocking one, or the wait given to the constructor.
// Broadcast stays off until the socket switches it on. Failures throw
// io::IoException naming the call ("socket", "setsockopt", "bind",
// "connect", "dup", "fcntl") and close the new descriptor; an address that
// is neither IPv4 nor IPv6 is an assertion failure. One process-wide
// instance; stateless.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/DatagramSocketFactory.h"

namespace tamrix {
namespace net {

class DefaultDatagramSocketFactory : public DatagramSocketFactory,
                                     public base::Singleton<DefaultDatagramSocketFactory> {
public:
    DefaultDatagramSocketFactory();
    explicit DefaultDatagramSocketFactory(Wait& wait);
    ~DefaultDatagramSocketFactory() override;

    using DatagramSocketFactory::open;
    base::SharedPtr<DatagramSocket> open(const SocketAddress& local, const SocketAddress& peer,
                                         const DatagramSocketOptions& options) override;
    base::SharedPtr<DatagramSocket> clone(base::SharedPtr<const DatagramSocket> other) override;
};

} // namespace net
} // namespace tamrix
