// Makes UDP sockets, all bound to the Wait the factory was built with.
// open binds to the local address and, unless the peer is SocketAddress::ANY
// or ANY_V6, connects to the peer; failures throw io::IoException naming
// the call, and the new descriptor is closed.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libnet/DatagramSocketOption.h"

namespace tamrix {
namespace net {

class DatagramSocket;
class SocketAddress;
class Wait;

class DatagramSocketFactory : public base::Virtual {
public:
    explicit DatagramSocketFactory(Wait& wait);
    ~DatagramSocketFactory() override;

    // Without options.
    virtual base::SharedPtr<DatagramSocket> open(const SocketAddress& local, const SocketAddress& peer);
    virtual base::SharedPtr<DatagramSocket> open(const SocketAddress& local, const SocketAddress& peer,
                                                 const DatagramSocketOptions& options) = 0;
    // A new socket over a duplicate of the other's descriptor.
    virtual base::SharedPtr<DatagramSocket> clone(base::SharedPtr<const DatagramSocket> other) = 0;

    // Not connected.
    base::SharedPtr<DatagramSocket> open(const SocketAddress& local, const DatagramSocketOptions& options);

    static int getHandle(const DatagramSocket& socket);

protected:
    // The wait every socket of this factory is bound to.
    Wait& wait() const { return m_wait; }

private:
    Wait& m_wait;
};

} // namespace net
} // namespace tamrix
