/*
 * Gives every concrete factory the shorter open overloads, which all end in the virtual
 * three-argument open: no local address means the any address, and no time-out means
 * DEFAULT_CONNECT_TIMEOUT.
 */
#include "libnet/SocketFactory.h"

#include "libbase/Timeout.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

SocketFactory::SocketFactory(Wait& wait) : m_wait(wait)
{
}

SocketFactory::~SocketFactory() = default;

base::SharedPtr<Socket> SocketFactory::open(const SocketAddress& remote, const SocketAddress& local)
{
    return open(remote, local, base::Timeout(DEFAULT_CONNECT_TIMEOUT));
}

base::SharedPtr<Socket> SocketFactory::open(const SocketAddress& remote)
{
    return open(remote, SocketAddress::ANY);
}

base::SharedPtr<Socket> SocketFactory::open(const IpAddress& address, unsigned short port)
{
    return open(SocketAddress(address, port));
}

// A static entry through which wrappers such as SocketWrapper read another socket's handle.
int SocketFactory::getHandle(const Socket& socket)
{
    return socket.handle();
}

} // namespace net
} // namespace tamrix
