// The connections of one guardline server. ClientPool keeps them in a
// thread::SharedPool whose lock and wake-up are a net::SocketSharedPoolEvent
// on the given socket factory, so a request waiting for a connection parks
// its fiber (or blocks its thread with a plain factory). The number of
// connections follows the demand: the limit is the floor of a time-weighted
// average of the requests holding or waiting for a connection (base period
// averageTime, starting at initialPoolSize), at least 1. Idle connections
// are reused oldest first after a zero-time-out liveness test; a connection
// whose exchange did not complete is closed.
//
// Given the socket factory, the settings (kept by reference: they must
// outlive the pool) and the server's address; opens nothing until the
// first request. Failures: a connection that cannot be opened or whose
// version handshake fails or is refused makes query(), id() and version()
// throw GuardlineUnavailable "query: No guardline server available at
// <server>."; a failed exchange passes its io::IoException through; an idle
// connection holding stray bytes gives ProtocolOutOfSync; ping() never
// throws (a fiber's abort excepted). flush() with connections handed out is
// an assertion failure; the pool must not be destroyed while one is.
#pragma once

#include "libbase/UniquePtr.h"
#include "libguardline/Request.h"

#include <cstdint>

namespace tamrix {
namespace net {
class SocketAddress;
class SocketFactory;
} // namespace net

namespace guardline {

class Response;
struct GuardlineClientPoolConfig;

class ClientPool {
public:
    ClientPool(net::SocketFactory& factory, const GuardlineClientPoolConfig& config,
               const net::SocketAddress& server);
    ~ClientPool();
    ClientPool(const ClientPool&) = delete;
    ClientPool& operator=(const ClientPool&) = delete;

    // One exchange on a pooled connection, within dataTimeout.
    void query(RequestCode code, const Request& request, Response& response);
    // The server's peer id, from a version exchange.
    std::uint64_t id();
    // The server's protocol id, from a version exchange.
    std::uint32_t version();
    // True when the server answers a ping with code 0; false for any other
    // code and any failure.
    bool ping();
    // Closes every idle connection; none may be handed out.
    void flush();

    const net::SocketAddress& serverAddress() const;
    // Connections in existence, idle or in use.
    std::uint32_t connections() const;
    // Requests holding or waiting for a connection.
    std::uint32_t requests() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace guardline
} // namespace tamrix
