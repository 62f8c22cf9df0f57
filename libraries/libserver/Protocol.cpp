/*
 * Holds the socket every connection handler is built on; an empty pointer fails the assertion, and
 * socket() shares it.
 */
#include "libserver/Protocol.h"

#include "libdebug/Assert.h"
#include "libnet/Socket.h"

namespace tamrix {
namespace server {

Protocol::Protocol(base::SharedPtr<net::Socket> socket) : m_socket(socket)
{
    TAMRIX_ASSERT(!m_socket.empty());
}

Protocol::~Protocol() = default;

base::SharedPtr<net::Socket> Protocol::socket() const
{
    return m_socket;
}

} // namespace server
} // namespace tamrix
