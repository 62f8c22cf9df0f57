// Makes listening sockets, all bound to the Wait the factory was built with
// (and so are the sockets they accept). clone takes over another listener's
// descriptor, which is how a new server keeps its predecessor's ports open.
// Failing system calls throw io::IoException.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace net {

class IpAddress;
class Listener;
class SocketAddress;
class Wait;

// Backlog of the listen() conveniences.
constexpr unsigned int DEFAULT_LISTEN_BACKLOG = 32;

class ListenerFactory : public base::Virtual {
public:
    explicit ListenerFactory(Wait& wait);
    ~ListenerFactory() override;

    virtual base::SharedPtr<Listener> listen(const SocketAddress& local, unsigned int backlog) = 0;
    // A new listener over a duplicate of the other's descriptor.
    virtual base::SharedPtr<Listener> clone(base::SharedPtr<const Listener> other) = 0;

    base::SharedPtr<Listener> listen(const IpAddress& address, unsigned short port);
    // On the IPv4 any-address.
    base::SharedPtr<Listener> listen(unsigned short port);

    static int getHandle(const Listener& listener);

protected:
    // The wait every listener of this factory is bound to.
    Wait& wait() const { return m_wait; }

private:
    Wait& m_wait;
};

} // namespace net
} // namespace tamrix
