// Overload selectors of the TLS socket: the client handshake, the server
// handshake and the closing handshake alone.
#pragma once

namespace tamrix {
namespace ssl {

struct TlsClientTag {};
struct TlsServerTag {};
struct TlsTag {};

} // namespace ssl
} // namespace tamrix
