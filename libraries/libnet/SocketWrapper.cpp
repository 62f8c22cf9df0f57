/*
 * Forwards each call of a socket decorator to the wrapped socket. handle goes through getHandle,
 * so with wrappers nested several deep each layer asks the next and all of them report the
 * innermost descriptor.
 */
#include "libnet/SocketWrapper.h"

#include "libdebug/Assert.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

namespace {

Wait& waitOf(const base::SharedPtr<Socket>& socket)
{
    // The base Socket is built from this wait before m_socket is set, so the pointer has to be
    // checked here rather than in the constructor body.
    TAMRIX_ASSERT(!socket.empty());
    return Waitable::getWait(*socket);
}

} // namespace

SocketWrapper::SocketWrapper(base::SharedPtr<Socket> socket) : Socket(waitOf(socket)), m_socket(socket)
{
}

SocketWrapper::~SocketWrapper() = default;

std::size_t SocketWrapper::blockSize() const
{
    return m_socket->blockSize();
}

SocketAddress SocketWrapper::peerAddress() const
{
    return m_socket->peerAddress();
}

SocketAddress SocketWrapper::localAddress() const
{
    return m_socket->localAddress();
}

void SocketWrapper::shutdown(IoFlags directions)
{
    m_socket->shutdown(directions);
}

std::size_t SocketWrapper::recv(void* buffer, std::size_t size, base::Timeout* timeout)
{
    return m_socket->recv(buffer, size, timeout);
}

std::size_t SocketWrapper::send(const void* data, std::size_t size, base::Timeout* timeout)
{
    return m_socket->send(data, size, timeout);
}

int SocketWrapper::handle() const
{
    return getHandle(*m_socket);
}

} // namespace net
} // namespace tamrix
