// The side of a TLS connection: the client starts the handshake, the
// server answers it. For certificate verification it is the role of the
// certificate's holder.
#pragma once

namespace tamrix {
namespace ssl {

enum TlsParty {
    TLS_CLIENT = 0,
    TLS_SERVER = 1
};

} // namespace ssl
} // namespace tamrix
