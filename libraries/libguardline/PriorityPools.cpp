/*
 * Chooses the guardline server for each request and keeps the connections to it. A ClientPool
 * holds reusable connections to one server address and runs one request on a borrowed connection.
 * PriorityPools keeps such pools in two priority-keyed lists: one rebuilt by resolving the
 * configured host names, and one by servers that broadcast beacons discover. A pool enters a list
 * only after its server passes a version check. get() refreshes both lists as their intervals
 * allow, then, priority by priority, picks one random candidate that is neither failed nor under
 * test and pings it before first use. A failed server stays out for failTimeout. The shared lists
 * are guarded by one mutex, which is released around the network calls.
 */
#include "libguardline/PriorityPools.h"

#include "libbase/BitFlags.h"
#include "libbase/StdRandom.h"
#include "libbase/Timestamp.h"
#include "libdebug/Exception.h"
#include "libguardline/BroadcastConfig.h"
#include "libguardline/GuardlineClient.h"
#include "libguardline/GuardlineClientFactory.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Response.h"
#include "libio/IoException.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketCondition.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libnet/posix/DefaultDatagramSocketFactory.h"
#include "libscheduler/FiberExceptions.h"
#include "libthread/Locked.h"
#include "libthread/SharedPool.h"
#include "libthread/Unlocked.h"

#include <algorithm>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace tamrix {
namespace guardline {

namespace {

// Clamps instead of truncating: a 64-bit sum of 5,000,000,000 reports 4,294,967,295 rather than
// its low 32 bits.
std::uint32_t toUint32(std::uint64_t value)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 0xFFFFFFFFu));
}

// A version exchange carrying the client's protocol id and no peer id.
void askVersion(ClientPool& pool, const GuardlineClientPoolConfig& config, Response& response)
{
    VersionRequest request;
    request.protocolId = toProtocolId(config.protocolVersion);
    // Only the protocol id is sent. The server's reply fills the peer id and protocol id that id()
    // and version() read.
    pool.query(REQUEST_VERSION, request, response);
}

} // namespace

class ClientPool::Implementation {
public:
    // The members are built in declaration order, so the connection factory and the event exist
    // before the SharedPool that uses them. The config is kept by reference and must outlive the
    // pool.
    Implementation(net::SocketFactory& socketFactory, const GuardlineClientPoolConfig& c,
                   const net::SocketAddress& s)
        : m_config(c),
          m_server(s),
          m_factory(socketFactory, s, c.connectTimeout, toProtocolId(c.protocolVersion)),
          m_event(socketFactory),
          m_pool(m_factory, m_event, c.averageTime, c.initialPoolSize)
    {
    }

    const GuardlineClientPoolConfig& m_config;
    const net::SocketAddress m_server;
    GuardlineClientFactory m_factory;
    net::SocketSharedPoolEvent m_event;
    // Destroyed first: it closes the idle connections.
    thread::SharedPool<GuardlineClient> m_pool;
};

ClientPool::ClientPool(net::SocketFactory& factory, const GuardlineClientPoolConfig& config,
                       const net::SocketAddress& server)
    : m_impl(new Implementation(factory, config, server))
{
}

ClientPool::~ClientPool() = default;

void ClientPool::query(RequestCode code, const Request& request, Response& response)
{
    base::SharedPtr<GuardlineClient> client;
    try {
        // Acquiring may open a new connection through the factory, bounded by connectTimeout. Any
        // I/O failure there is rethrown as GuardlineUnavailable naming this server.
        client = m_impl->m_pool.acquire();
    } catch (const io::IoException& e) {
        // Why no connection could be had (refused, timed out, a version
        // the server would not take) is what its reader needs to know.
        throw GuardlineUnavailable("query", m_impl->m_server, e.message(), __FILE__, __LINE__);
    }
    // A failure from here on returns the connection unmarked: it is closed.
    client->setTimeout(m_impl->m_config.dataTimeout);
    client->query(code, request, response);
    // Only a connection whose exchange completed goes back to the pool for later queries.
    m_impl->m_pool.reuse(client);
}

std::uint64_t ClientPool::id()
{
    // Nothing is cached: each call runs a full version exchange, and it throws as query does.
    Response response(RESPONSE_OK);
    askVersion(*this, m_impl->m_config, response);
    return response.peerId;
}

std::uint32_t ClientPool::version()
{
    Response response(RESPONSE_OK);
    askVersion(*this, m_impl->m_config, response);
    return response.protocolId;
}

bool ClientPool::ping()
{
    // The test is a full query through the pool, so it also opens a connection when none is idle.
    PingRequest request;
    Response response(RESPONSE_OK);
    try {
        query(REQUEST_PING, request, response);
    } catch (const scheduler::AbortFiber&) {
        // Not a failure of the server: the fiber is asked to end.
        throw;
    } catch (...) {
        // Any other failure, from a refused connection to a broken reply, counts as a failed test
        // instead of an error for the caller.
        return false;
    }
    // A completed exchange with a non-zero code fails the test as well.
    return response.code == RESPONSE_OK;
}

void ClientPool::flush()
{
    m_impl->m_pool.flush();
}

const net::SocketAddress& ClientPool::serverAddress() const
{
    return m_impl->m_server;
}

std::uint32_t ClientPool::connections() const
{
    return toUint32(m_impl->m_pool.size());
}

std::uint32_t ClientPool::requests() const
{
    return toUint32(m_impl->m_pool.requests());
}

// Beacon

Beacon::Beacon(const BroadcastConfig& config, const base::Timeout& broadcastTimeout)
    : m_found(broadcastTimeout),
      m_broadcast(net::DefaultDatagramSocketFactory::instance(), config),
      m_busy(false)
{
}

Beacon::~Beacon() = default;

void Beacon::ping()
{
    {
        thread::Locked lock(m_mutex);
        // A second caller returns at once while a ping is under way, so overlapping refreshes send
        // one ping per beacon.
        if (m_busy)
            return;
        m_busy = true;
    }
    try {
        // The mutex is not held here, so receive() and servers() are not held up by the send.
        m_broadcast.ping();
    } catch (const io::IoException&) {
        // No route or a refused broadcast: the next ping pass tries again.
    }
    thread::Locked lock(m_mutex);
    // Cleared after the attempt, so the next pass can ping again.
    m_busy = false;
}

bool Beacon::receive(const base::Timestamp& now, const base::Timeout& timeout)
{
    Broadcast::Found heard;
    // Waits up to timeout for answers, outside the lock.
    m_broadcast.process(timeout, heard);
    thread::Locked lock(m_mutex);
    const std::size_t before = m_found.size();
    // Expired entries leave first, so a server silent for broadcastTimeout is forgotten before the
    // new answers are entered.
    m_found.update(now);
    for (const Broadcast::Found::value_type& server : heard) {
        if (!isServerTypeId(server.second))
            continue;
        const Server key(server.first, server.second);
        // A known server is always refreshed; a new one enters only while fewer than
        // MAX_FOUND_SERVERS are held.
        if (m_found.contains(key) || m_found.size() < MAX_FOUND_SERVERS)
            m_found.insert(key);
    }
    // Any answer counts as a change, even one from a non-server id. So does a size change from
    // expiry alone.
    return !heard.empty() || m_found.size() != before;
}

std::map<std::uint64_t, net::SocketAddress> Beacon::servers() const
{
    thread::Locked lock(m_mutex);
    std::map<std::uint64_t, net::SocketAddress> byId;
    // The found set is ordered by address: a later address replaces an
    // earlier one of the same peer id.
    for (const FoundServers::Entries::value_type& entry : m_found)
        byId[entry.first.second] = entry.first.first;
    return byId;
}

// PriorityBeacons

PriorityBeacons::PriorityBeacons(const GuardlineBroadcastConfig& config) : m_config(config)
{
    // One beacon per broadcast address, each keyed by the priority its address was configured
    // under.
    for (const GuardlineBroadcastConfig::Addresses::value_type& priority : config.broadcastAddresses) {
        for (const net::SocketAddress& address : priority.second) {
            BroadcastConfig beacon;
            beacon.broadcastAddress = address;
            m_beacons.insert(
                Beacons::value_type(priority.first, base::make_shared<Beacon>(beacon, config.broadcastTimeout)));
        }
    }
}

PriorityBeacons::~PriorityBeacons() = default;

bool PriorityBeacons::refresh(const base::Timestamp& now, bool force)
{
    thread::Locked lock(m_mutex);
    const double sincePing = now - m_lastPing;
    // Pings go out once broadcastInterval has passed, or, on a forced refresh, once more than a
    // second has passed. With the 30-second default, a pool list with no servers is re-pinged up
    // to once a second instead of every 30 seconds.
    if (sincePing > m_config.broadcastInterval.seconds() || (force && sincePing > 1.0)) {
        m_lastPing = now;
        // The beacons are copied so the loop can run with the mutex released; the shared pointers
        // keep each beacon alive during its ping.
        const Beacons beacons = m_beacons;
        thread::Unlocked unlocked(m_mutex);
        for (const Beacons::value_type& beacon : beacons)
            beacon.second->ping();
    }
    bool changed = false;
    // Answers are collected at most once a second, forced or not.
    if (now - m_lastReceive > 1.0) {
        m_lastReceive = now;
        const Beacons beacons = m_beacons;
        // Only a forced pass waits, up to dgramRecvTimeout (0.1 s by default) per beacon; an
        // ordinary pass waits zero.
        const base::Timeout wait = force ? m_config.dgramRecvTimeout : base::Timeout(0.0);
        thread::Unlocked unlocked(m_mutex);
        for (const Beacons::value_type& beacon : beacons)
            if (beacon.second->receive(now, wait))
                changed = true;
    }
    // True when any beacon reported a change; refreshDiscovered then rebuilds the discovered list.
    return changed;
}

std::map<net::SocketAddress, std::uint32_t> PriorityBeacons::discovered() const
{
    thread::Locked lock(m_mutex);
    std::map<net::SocketAddress, std::uint32_t> servers;
    std::set<std::uint64_t> taken;
    for (const Beacons::value_type& beacon : m_beacons) {
        for (const auto& server : beacon.second->servers()) {
            // A peer id heard through several beacons keeps the priority of the first beacon that
            // reports it.
            if (!taken.insert(server.first).second)
                continue;
            // insert does not replace: if two peer ids share one address, the first keeps it.
            servers.insert(std::make_pair(server.second, beacon.first));
        }
    }
    return servers;
}

// PriorityPools

namespace {

// Bit positions within ServerTestFlags, not masks.
enum ServerTestOptions {
    // The server answered a test ping with code 0.
    TEST_PASSED = 0,
    // A test ping of the server is under way.
    TEST_RUNNING = 1
};

typedef base::BitFlags<ServerTestOptions, 32> ServerTestFlags;
// Several servers may share a priority, hence a multimap.
typedef std::multimap<std::uint32_t, base::SharedPtr<ClientPool>> PoolList;
typedef std::map<net::SocketAddress, std::uint32_t> PriorityByAddress;

} // namespace

class PriorityPools::Implementation {
public:
    Implementation(const GuardlineClientPoolConfig& c, net::Resolver& r, net::SocketFactory& f)
        : m_config(c),
          m_resolver(r),
          m_factory(f),
          m_failed(c.failTimeout),
          m_beacons(c.broadcast),
          m_resolving(m_mutex, f),
          m_resolvingNow(false)
    {
    }

    // The server failed just now. Called locked.
    void markFailed(const net::SocketAddress& server)
    {
        // Stamped with its own time: the stamp of the update before the
        // exchange may lie the connect and data time-outs back.
        m_failed.update(base::Timestamp::now());
        m_failed.insert(server);
    }

    // Resolves when resolvInterval has passed, runs discovery, and throws GuardlineUnavailable
    // when neither list holds a pool. Called unlocked.
    void refresh(const base::Timestamp& now);
    // Called locked; releases the mutex around the lookups.
    void resolve(const base::Timestamp& now);
    // Called unlocked.
    void refreshDiscovered(const base::Timestamp& now, bool force);
    // Keeps the pools of the list still in the map, drops the others and
    // enters a pool for each new address that passes its version check.
    // Called locked.
    void refreshPool(PoolList& list, PriorityByAddress addresses);

    mutable thread::Mutex m_mutex;
    const GuardlineClientPoolConfig& m_config;
    net::Resolver& m_resolver;
    net::SocketFactory& m_factory;
    // Addresses that failed within the last failTimeout; entries leave when update() sees them
    // expire.
    base::TimeoutSet<net::SocketAddress> m_failed;             // guarded by m_mutex
    // Per-address test state. Entries are created on first lookup by operator[] and never removed.
    std::map<net::SocketAddress, ServerTestFlags> m_testFlags; // guarded by m_mutex
    PoolList m_configured;                                     // guarded by m_mutex
    PoolList m_discovered;                                     // guarded by m_mutex
    PriorityBeacons m_beacons;
    base::Timestamp m_lastResolution; // guarded by m_mutex
    // Together with m_resolvingNow, lets one resolution run with the mutex released while a second
    // caller waits for it.
    net::SocketCondition m_resolving;
    bool m_resolvingNow; // guarded by m_mutex
};

void PriorityPools::Implementation::refresh(const base::Timestamp& now)
{
    bool empty;
    {
        thread::Locked lock(m_mutex);
        // Runs under the lock; resolve releases it around the lookups themselves.
        if (now - m_lastResolution >= m_config.resolvInterval.seconds())
            resolve(now);
        // With no pool at all, the discovery pass below is forced instead of waiting for the
        // broadcast interval.
        empty = m_configured.empty() && m_discovered.empty();
    }
    // Called without the mutex: it takes the beacons' locks and this mutex itself.
    refreshDiscovered(now, empty);
    thread::Locked lock(m_mutex);
    // Checked again after discovery: only now is the lack of any server an error.
    if (m_configured.empty() && m_discovered.empty())
        throw GuardlineUnavailable("refresh", __FILE__, __LINE__);
}

void PriorityPools::Implementation::resolve(const base::Timestamp& now)
{
    // A caller arriving during another resolution waits, then runs its own pass instead of using
    // that result.
    while (m_resolvingNow)
        m_resolving.wait();
    m_resolvingNow = true;
    try {
        PriorityByAddress addresses;
        {
            // The lookups may block, so the mutex is released for them.
            thread::Unlocked unlocked(m_mutex);
            for (const GuardlineClientPoolConfig::Servers::value_type& priority : m_config.servers) {
                for (const net::HostPort& host : priority.second) {
                    std::vector<net::IpAddress> ips;
                    try {
                        // A host that does not resolve or is malformed is skipped. Any other
                        // resolver error ends the pass and goes to the caller.
                        m_resolver.lookup(host.host(), &ips);
                    } catch (const net::NameNotFound&) {
                        continue;
                    } catch (const debug::InvalidArgumentException&) {
                        continue;
                    }
                    for (const net::IpAddress& ip : ips)
                        addresses.insert(std::make_pair(net::SocketAddress(ip, host.port()), priority.first));
                }
            }
        }
        // If no host resolved, the configured list is kept as it was instead of being emptied.
        if (!addresses.empty())
            refreshPool(m_configured, addresses);
    } catch (...) {
        // On failure the flag is cleared and a waiter woken, but m_lastResolution stays unchanged,
        // so the next get() resolves again.
        m_resolvingNow = false;
        m_resolving.signal();
        throw;
    }
    m_resolvingNow = false;
    m_resolving.signal();
    // Stamped only after a pass that threw nothing.
    m_lastResolution = now;
}

void PriorityPools::Implementation::refreshDiscovered(const base::Timestamp& now, bool force)
{
    // Nothing to rebuild when no beacon saw a change.
    if (!m_beacons.refresh(now, force))
        return;
    const PriorityByAddress addresses = m_beacons.discovered();
    // An empty result keeps the old discovered pools.
    if (addresses.empty())
        return;
    thread::Locked lock(m_mutex);
    refreshPool(m_discovered, addresses);
}

void PriorityPools::Implementation::refreshPool(PoolList& list, PriorityByAddress addresses)
{
    std::list<base::SharedPtr<ClientPool>> dropped;
    // Matched addresses are erased from the by-value copy as their pools are kept, so what remains
    // are the new ones. For example, a list {A, B} with addresses {B, C} drops A, keeps B under
    // the priority it was entered with, and checks and adds C.
    for (PoolList::iterator it = list.begin(); it != list.end();) {
        if (addresses.erase(it->second->serverAddress()) != 0) {
            ++it;
        } else {
            dropped.push_back(it->second);
            it = list.erase(it);
        }
    }
    {
        // The last holder of a dropped pool closes its connections.
        thread::Unlocked unlocked(m_mutex);
        dropped.clear();
    }
    const std::uint32_t ownId = toProtocolId(m_config.protocolVersion);
    for (const PriorityByAddress::value_type& address : addresses) {
        try {
            // The version check runs on the new pool before it enters the list, so no other caller
            // can pick it yet.
            base::SharedPtr<ClientPool> pool = base::make_shared<ClientPool>(m_factory, m_config, address.first);
            std::uint32_t serverId;
            {
                thread::Unlocked unlocked(m_mutex);
                serverId = pool->version();
            }
            // The whole ids are compared. With the default (3, 0), a server answering 3.1 or 4.0
            // passes and 2.9 does not; an address that fails is retried at the next rebuild, since
            // it is not in the list.
            if (serverId >= ownId)
                list.insert(PoolList::value_type(address.second, pool));
        } catch (const io::IoException&) {
            // Tried again at the next rebuild of this list.
        }
    }
}

PriorityPools::PriorityPools(const GuardlineClientPoolConfig& config, net::Resolver& resolver,
                             net::SocketFactory& factory)
    : m_impl(new Implementation(config, resolver, factory))
{
}

PriorityPools::~PriorityPools() = default;

base::SharedPtr<ClientPool> PriorityPools::get()
{
    Implementation& impl = *m_impl;
    const base::Timestamp now = base::Timestamp::now();
    {
        thread::Locked lock(impl.m_mutex);
        // Expired failures are removed before the candidates are chosen.
        impl.m_failed.update(now);
    }
    // May throw GuardlineUnavailable when no pool exists even after a forced discovery.
    impl.refresh(now);

    thread::Locked lock(impl.m_mutex);
    std::map<std::uint32_t, std::vector<base::SharedPtr<ClientPool>>> candidates;
    for (const PoolList* list : {&impl.m_configured, &impl.m_discovered}) {
        for (const PoolList::value_type& entry : *list) {
            const net::SocketAddress& server = entry.second->serverAddress();
            // Skips servers another caller is testing right now and those that failed within
            // failTimeout.
            if (impl.m_testFlags[server].isSet(TEST_RUNNING) || impl.m_failed.contains(server))
                continue;
            // Configured and discovered pools with the same priority number compete as one group.
            candidates[entry.first].push_back(entry.second);
        }
    }
    for (auto& priority : candidates) {
        const std::vector<base::SharedPtr<ClientPool>>& pools = priority.second;
        // One of the priority's candidates, each with the same share; the
        // process's generator is shared safely by every thread that asks.
        base::SharedPtr<ClientPool> chosen = pools[base::StdRandom::instance().get() % pools.size()];
        const net::SocketAddress server = chosen->serverAddress();
        // A server that passed its test once is used without another ping, until a failed query
        // clears the mark.
        if (impl.m_testFlags[server].isSet(TEST_PASSED))
            return chosen;
        // TEST_RUNNING keeps the server out of other callers' candidates while its ping runs
        // unlocked.
        impl.m_testFlags[server].set(TEST_RUNNING);
        bool passed = false;
        try {
            thread::Unlocked unlocked(impl.m_mutex);
            passed = chosen->ping();
        } catch (...) {
            // Cleared even when the ping is cut short, for example by a fiber abort, so the server
            // does not stay hidden.
            impl.m_testFlags[server].reset(TEST_RUNNING);
            throw;
        }
        impl.m_testFlags[server].reset(TEST_RUNNING);
        if (passed) {
            impl.m_testFlags[server].set(TEST_PASSED);
            return chosen;
        }
        // One failed pick ends its priority. With priority 1 {A, B} and priority 2 {C}, a failing
        // A leads to C, not B, and A stays out for failTimeout.
        impl.markFailed(server);
    }
    // Reached when each priority had no candidate or its pick failed its test.
    throw GuardlineUnavailable("get", __FILE__, __LINE__);
}

base::SharedPtr<ClientPool> PriorityPools::get(const net::SocketAddress& server)
{
    Implementation& impl = *m_impl;
    thread::Locked lock(impl.m_mutex);
    impl.m_failed.update(base::Timestamp::now());
    // A failed server is refused even while it is still in a list.
    if (!impl.m_failed.contains(server)) {
        for (const PoolList* list : {&impl.m_configured, &impl.m_discovered})
            for (const PoolList::value_type& entry : *list)
                if (entry.second->serverAddress() == server)
                    return entry.second;
    }
    // Also thrown for an address in neither list, with the address in the message.
    throw GuardlineUnavailable("get", server, __FILE__, __LINE__);
}

void PriorityPools::query(base::SharedPtr<ClientPool>& pool, RequestCode code, const Request& request,
                          Response& response)
{
    // Reset so nothing of an earlier exchange survives in the response.
    response.clear();
    response.code = RESPONSE_OK;
    try {
        pool->query(code, request, response);
    } catch (const GuardlineUnavailable&) {
        thread::Locked lock(m_impl->m_mutex);
        m_impl->m_testFlags[pool->serverAddress()].reset(TEST_PASSED);
        m_impl->markFailed(pool->serverAddress());
        throw;
    }
}

void PriorityPools::flush()
{
    Implementation& impl = *m_impl;
    std::vector<base::SharedPtr<ClientPool>> pools;
    {
        thread::Locked lock(impl.m_mutex);
        // Pools are gathered under the lock and flushed after it is released, so closing
        // connections does not block other callers.
        for (const PoolList* list : {&impl.m_configured, &impl.m_discovered})
            for (const PoolList::value_type& entry : *list)
                pools.push_back(entry.second);
    }
    for (const base::SharedPtr<ClientPool>& pool : pools)
        pool->flush();
}

std::uint32_t PriorityPools::connections() const
{
    thread::Locked lock(m_impl->m_mutex);
    // Summed in 64 bits and then clamped, so many pools cannot wrap the count.
    std::uint64_t sum = 0;
    for (const PoolList* list : {&m_impl->m_configured, &m_impl->m_discovered})
        for (const PoolList::value_type& entry : *list)
            sum += entry.second->connections();
    return toUint32(sum);
}

std::uint32_t PriorityPools::requests() const
{
    thread::Locked lock(m_impl->m_mutex);
    std::uint64_t sum = 0;
    for (const PoolList* list : {&m_impl->m_configured, &m_impl->m_discovered})
        for (const PoolList::value_type& entry : *list)
            sum += entry.second->requests();
    return toUint32(sum);
}

} // namespace guardline
} // namespace tamrix
