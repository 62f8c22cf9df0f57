// Server selection of the guardline client, and the pieces it is built of.
//
// ClientPool: the connections of one guardline server. It keeps them in a
// thread::SharedPool whose lock and wake-up are a net::SocketSharedPoolEvent
// on the given socket factory, so a request waiting for a connection parks
// its fiber (or blocks its thread with a plain factory). The number of
// connections follows the demand: the limit is the floor of a time-weighted
// average of the requests holding or waiting for a connection (base period
// averageTime, starting at initialPoolSize), at least 1. Idle connections
// are reused oldest first after a zero-time-out liveness test; a connection
// whose exchange did not complete is closed. Given the socket factory, the
// settings (kept by reference: they must outlive the pool) and the server's
// address; opens nothing until the first request. Failures: a connection
// that cannot be opened or whose version handshake fails or is refused
// makes query(), id() and version() throw GuardlineUnavailable "query: No
// guardline server available at <server>: <why>." (the connection's own
// error: refused, timed out, an incompatible protocol); a failed exchange
// passes its io::IoException through; an idle connection holding stray
// bytes gives ProtocolOutOfSync; ping() never throws (a fiber's abort
// excepted). flush() with connections handed out is an assertion failure;
// the pool must not be destroyed while one is.
//
// Beacon: one discovery channel, a Broadcast bound to any address and port
// pinging one broadcast address, and the servers found through it, each
// forgotten broadcastTimeout after its last answer. It keeps at most
// MAX_FOUND_SERVERS (known ones are still renewed): whoever reaches the
// port could otherwise make it keep any number of forged servers.
//
// PriorityBeacons: one Beacon per configured broadcast address. refresh()
// pings through every beacon at most once per broadcastInterval (once a
// second when forced) and collects answers at most once a second, waiting
// for them (dgramRecvTimeout per beacon) only when forced. A ping that
// cannot be sent is ignored. The sockets block their thread.
//
// PriorityPools: one ClientPool per known server, in two lists by priority
// (the lower number preferred): the configured servers, resolved at most
// once per resolvInterval, and the discovered ones. get() chooses a server
// for a new session: at random within the best priority that has
// candidates, trying it with a ping unless it passed one before; a server
// that fails is left out for failTimeout. get(address) finds a session's
// server; query() is one exchange that marks the server failed when it
// cannot be reached. Servers whose protocol id is below the client's are
// never entered. Failures: GuardlineUnavailable "get" (no server passed
// selection, or the session's server failed or is gone) and "refresh" (no
// server known at all); exchanges pass their io::IoException on. The
// settings, resolver and socket factory must outlive the pools. The
// mutexes are never held during network activity.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/TimeoutSet.h"
#include "libbase/UniquePtr.h"
#include "libguardline/Broadcast.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/Request.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace tamrix {
namespace base {
class Timestamp;
}
namespace net {
class Resolver;
class SocketAddress;
class SocketFactory;
} // namespace net

namespace guardline {

class Response;
struct BroadcastConfig;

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

class Beacon {
public:
    // Found servers kept at once.
    static constexpr std::size_t MAX_FOUND_SERVERS = 64;

    // (server address, server peer id).
    typedef std::pair<net::SocketAddress, std::uint64_t> Server;
    typedef base::TimeoutSet<Server> FoundServers;

    Beacon(const BroadcastConfig& config, const base::Timeout& broadcastTimeout);
    ~Beacon();
    Beacon(const Beacon&) = delete;
    Beacon& operator=(const Beacon&) = delete;

    // Sends a ping unless one of this beacon is under way; a failure to
    // send is ignored.
    void ping();
    // Collects the answers that arrived (waiting up to the time-out for
    // the first), drops the servers silent since broadcastTimeout before
    // now and enters or renews the ones heard. True when something may
    // have changed.
    bool receive(const base::Timestamp& now, const base::Timeout& timeout);
    // The found servers, peer id to address; of one peer id found at
    // several addresses, the address that sorts last.
    std::map<std::uint64_t, net::SocketAddress> servers() const;

private:
    FoundServers m_found; // guarded by m_mutex
    Broadcast m_broadcast;
    mutable thread::Mutex m_mutex;
    bool m_busy; // guarded by m_mutex
};

class PriorityBeacons {
public:
    typedef std::multimap<std::uint32_t, base::SharedPtr<Beacon>> Beacons;

    // One beacon per broadcast address; a socket that cannot be opened
    // throws.
    explicit PriorityBeacons(const GuardlineBroadcastConfig& config);
    ~PriorityBeacons();
    PriorityBeacons(const PriorityBeacons&) = delete;
    PriorityBeacons& operator=(const PriorityBeacons&) = delete;

    // Runs the ping and receive passes that are due at now; true when a
    // beacon may have changed.
    bool refresh(const base::Timestamp& now, bool force);
    // Every server found, at one address each, under the lowest priority
    // whose beacon found it.
    std::map<net::SocketAddress, std::uint32_t> discovered() const;

private:
    const GuardlineBroadcastConfig m_config;
    Beacons m_beacons;             // guarded by m_mutex
    base::Timestamp m_lastPing;    // guarded by m_mutex
    base::Timestamp m_lastReceive; // guarded by m_mutex
    mutable thread::Mutex m_mutex;
};

class PriorityPools {
public:
    PriorityPools(const GuardlineClientPoolConfig& config, net::Resolver& resolver, net::SocketFactory& factory);
    ~PriorityPools();
    PriorityPools(const PriorityPools&) = delete;
    PriorityPools& operator=(const PriorityPools&) = delete;

    // A server for a new admission session.
    base::SharedPtr<ClientPool> get();
    // The pool of a session's server.
    base::SharedPtr<ClientPool> get(const net::SocketAddress& server);
    // One exchange on the pool; the response is reset first.
    void query(base::SharedPtr<ClientPool>& pool, RequestCode code, const Request& request, Response& response);
    // Closes the idle connections of every pool; no exchange may be under
    // way.
    void flush();
    // Sums over the pools of both lists.
    std::uint32_t connections() const;
    std::uint32_t requests() const;

private:
    class Implementation;
    base::UniquePtr<Implementation> m_impl;
};

} // namespace guardline
} // namespace tamrix
