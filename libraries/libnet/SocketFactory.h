// Makes connected stream sockets, all bound to the Wait the factory was
// built with, so choosing the factory chooses whether their I/O blocks the
// thread or parks the fiber. Connection failures throw io::IoException, a
// connection that takes longer than its time-out OperationTimedOut.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

#include <utility>

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class IpAddress;
class ListenerFactory;
class Socket;
class SocketAddress;
class Wait;

class SocketFactory : public base::Virtual {
public:
    explicit SocketFactory(Wait& wait);
    ~SocketFactory() override;

    virtual base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local,
                                         const base::Timeout& connectTimeout) = 0;
    // A new socket over a duplicate of the other's descriptor.
    virtual base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) = 0;
    // Two sockets connected to each other.
    virtual std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() = 0;
    // The listener factory that belongs to this factory.
    virtual ListenerFactory& listenerFactory() = 0;

    base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local);
    // From any local address, within DEFAULT_CONNECT_TIMEOUT.
    base::SharedPtr<Socket> open(const SocketAddress& remote);
    base::SharedPtr<Socket> open(const IpAddress& address, unsigned short port);

    static int getHandle(const Socket& socket);

protected:
    // The wait every socket of this factory is bound to.
    Wait& wait() const { return m_wait; }

private:
    Wait& m_wait;
};

} // namespace net
} // namespace tamrix
