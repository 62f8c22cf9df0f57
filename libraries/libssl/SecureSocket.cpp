/*
 * Passes the inner plain socket to SocketWrapper; this class itself adds only abstract TLS
 * operations.
 */
#include "libssl/SecureSocket.h"

namespace tamrix {
namespace ssl {

SecureSocket::SecureSocket(base::SharedPtr<net::Socket> socket) : net::SocketWrapper(socket)
{
}

SecureSocket::~SecureSocket() = default;

} // namespace ssl
} // namespace tamrix
