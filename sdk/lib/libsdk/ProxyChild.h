// The engine's use-proxy mode: a child process that serves the engine's
// classification-database sessions on 127.0.0.1 and relays their requests
// over a pool of the configured servers, so that the worker processes a
// host forks from the engine's creator share one set of server sessions.
//
// start() listens on a free port of 127.0.0.1 (backlog 50), forks the child
// with base::Process::create and returns at once; the child first closes
// every descriptor it inherited but its listener and the standard streams,
// then opens its pool and serves each connection on a thread of its own
// (at most MAX_CONNECTIONS at once) until it is killed, or until its
// creator has ended without killing it. The caller points
// its engine at address() and sends token() in every connect request; the
// proxy closes any session without it. The child's pool sends the
// configured identity and no token.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace base {
class Process;
}
namespace net {
class Resolver;
class SocketFactory;
} // namespace net
namespace svproto {
struct SvdbClientPoolConfig;
}

namespace sdk {

class ProxyChild {
public:
    static constexpr std::uint32_t MAX_CONNECTIONS = 1024;
    static constexpr unsigned int LISTEN_BACKLOG = 50;

    // A fresh token of 128 random bits in hex.
    static std::string makeToken();
    // The child's pool goes over the factory and resolver, which the child
    // inherits as they are at the fork.
    static ProxyChild start(net::SocketFactory& socketFactory, net::Resolver& resolver,
                            const svproto::SvdbClientPoolConfig& config, const std::string& token);

    base::SharedPtr<base::Process> process;
    net::SocketAddress address;
};

// Closes every descriptor of the calling process but the standard streams
// and the listening socket bound to the address.
void closeInheritedDescriptors(const net::SocketAddress& keep);

} // namespace sdk
} // namespace tamrix
