// The socket and listener factory over a host's seven network callbacks
// (SvNetCallbacks_s of sorvane_sdk.h): every connection of an engine whose
// configuration has them goes through the host's code. open calls connect,
// listen calls listen and then localaddress; their failures are
// net::OperationTimedOut (error 2) or io::IoException (anything else), each
// with the callback's message, and a handle returned with a failure code is
// closed. Addresses are IPv4 only: an IPv6 one fails with "Not an IP4
// address" before any callback. socketpair is a connection to a listener
// of this factory on 127.0.0.1. Cloning is a failed check. The factory owns
// no handle; every callback must be set (a null one is a failed check).
#pragma once

#include "libnet/ListenerFactory.h"
#include "libnet/SocketFactory.h"
#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdk {

class CallbackSocketFactory : public net::SocketFactory, public net::ListenerFactory {
public:
    explicit CallbackSocketFactory(const SvNetCallbacks_s& callbacks);
    ~CallbackSocketFactory() override;

    // net::SocketFactory
    using net::SocketFactory::open;
    // The local address is only recorded: the host chooses its own.
    base::SharedPtr<net::Socket> open(const net::SocketAddress& remote, const net::SocketAddress& local,
                                      const base::Timeout& connectTimeout) override;
    base::SharedPtr<net::Socket> clone(base::SharedPtr<const net::Socket> other) override;
    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> socketpair() override;
    net::ListenerFactory& listenerFactory() override;

    // net::ListenerFactory
    using net::ListenerFactory::listen;
    base::SharedPtr<net::Listener> listen(const net::SocketAddress& local, unsigned int backlog) override;
    base::SharedPtr<net::Listener> clone(base::SharedPtr<const net::Listener> other) override;

private:
    SvNetCallbacks_s m_interface;
};

} // namespace sdk
} // namespace tamrix
