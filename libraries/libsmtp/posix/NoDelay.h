// Turns off the delayed sending of small segments (Nagle's algorithm) on a
// client connection. An SMTP client writes the rest of a message and the
// end-of-data line right after a full block; held back until the server
// acknowledges that block, which it delays in turn, every mail would wait
// for the peer's delayed-acknowledgement timer. Given any socket; a socket
// that is not TCP (a socket pair, a proxy's wrapper without a descriptor of
// its own) is left as it is. Never fails.
#pragma once

namespace tamrix {
namespace net {
class Socket;
}

namespace smtp {

void setNoDelay(net::Socket& socket);

} // namespace smtp
} // namespace tamrix
