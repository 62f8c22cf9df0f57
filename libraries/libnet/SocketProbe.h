// Quick checks on a connected socket that never block: whether a pooled
// connection is still fit for a new request, and the peer address for
// failure texts. Given the socket and, for the idle check, how many bytes
// the caller's own stream still holds unread. Produces a yes/no answer or an
// address; every failure of the socket ends in "not idle" or the any
// address, nothing is thrown.
#pragma once

#include "libnet/SocketAddress.h"

#include <cstddef>

namespace tamrix {
namespace net {

class Socket;

// True when nothing waits to be read: no unread bytes in the caller's
// stream and nothing readable on the socket right now. Bytes that arrived
// unasked are as bad as a closed connection; both, and any failure of the
// check, give false.
bool isIdle(Socket& socket, std::size_t unread);

// The socket's peer, or the any address when it has none (a local socket
// pair) or it can no longer be asked.
SocketAddress peerAddressOrAny(const Socket& socket);

} // namespace net
} // namespace tamrix
