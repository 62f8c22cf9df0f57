/*
 * Exercises SvdbClientPool against fake server processes, counting socket opens per port through a
 * factory that wraps the default one. Each test starts a FakeSvdbServer with command-line options
 * and skips when it cannot. It then builds a pool from settings() and drives it with ping, query,
 * flush and the typed calls. Results are read from the server's log lines (CONNECT, REQUEST,
 * CLOSED), from the pool's connections() and requests() counters, and from the factory's per-port
 * open counts. The fixture's factory lives for the whole test, so its counts add up across every
 * pool a test builds.
 */
#include "libsvproto/tests/FakeSvdbServer.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"
#include "libnet/HostPort.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketFactoryWrapper.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/FeatureRequest.h"
#include "libsvproto/FeatureResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/SvdbClientPool.h"
#include "libsvproto/SvdbClientPoolConfig.h"
#include "libsvproto/SvdbException.h"
#include "libthread/Mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace svproto {
namespace {

using test::FakeSvdbServer;
using test::TestKeys;

// GTEST_SKIP returns from the test body, so the statements after START run only against a server
// that started.
#define START(server)                                  \
    if (!(server).started())                           \
    GTEST_SKIP() << (server).failure()

// The default socket factory, counting the connects per port.
class CountingSocketFactory : public net::SocketFactoryWrapper {
public:
    // Every open is forwarded to the process-wide default factory once it has been counted.
    CountingSocketFactory() : net::SocketFactoryWrapper(net::DefaultSocketFactory::instance()) {}

    using net::SocketFactory::open;
    // The count goes up before the connect is attempted, so a refused port still counts as one
    // open; AllServersDown and ARefusingAddressIsParked rely on this.
    base::SharedPtr<net::Socket> open(const net::SocketAddress& remote, const net::SocketAddress& local,
                                      const base::Timeout& timeout) override
    {
        {
            // The pool may open sockets from several threads at once, as in
            // TenThreadsOpenAtMostFiveSessions.
            std::lock_guard<thread::Mutex> lock(m_mutex);
            ++m_opens[remote.port()];
        }
        return net::SocketFactoryWrapper::open(remote, local, timeout);
    }
    // Listening is not counted; it goes to the wrapped factory's own listener factory.
    net::ListenerFactory& listenerFactory() override { return socketFactory().listenerFactory(); }

    int opens(std::uint16_t port)
    {
        std::lock_guard<thread::Mutex> lock(m_mutex);
        // operator[] inserts a zero entry for a port never opened, so an unseen port reads as 0.
        return m_opens[port];
    }

private:
    thread::Mutex m_mutex;
    std::map<std::uint16_t, int> m_opens;
};

SvdbClientPoolConfig settings(const std::map<std::uint32_t, std::vector<std::uint16_t>>& ports)
{
    SvdbClientPoolConfig config;
    // Assigns only the SvdbClientConfig base subobject, so the servers map is still empty when the
    // loop below fills it.
    static_cast<SvdbClientConfig&>(config) = TestKeys::instance().clientConfig();
    for (const auto& group : ports)
        for (std::uint16_t port : group.second)
            config.servers[group.first].push_back(net::HostPort("127.0.0.1", port));
    return config;
}

// The message of the io::IoException the call threw, or "".
template <class F>
std::string transportFailure(F f)
{
    // Exceptions other than io::IoException pass through to the test; "" means the call returned
    // normally.
    try {
        f();
    } catch (const io::IoException& e) {
        return e.message();
    }
    return "";
}

class PoolTest : public ::testing::Test {
protected:
    CountingSocketFactory factory;
    net::Resolver& resolver = net::DefaultResolver::instance();
};

TEST_F(PoolTest, TypedQueriesTurnFailedStatusesIntoExceptions)
{
    // The server answers feature requests with status 2 and report requests with result 3.
    FakeSvdbServer server({"--feature-status", "2", "--report-result", "3"});
    START(server);
    SvdbClientPool pool(factory, resolver, settings({{1, {server.port()}}}));
    // The ping opens the one session the later calls reuse, and it is the first of the four
    // REQUEST lines.
    pool.ping();

    FeatureRequest feature;
    FeatureResponse features;
    // The pool itself never looks at the status.
    pool.query(feature, features);
    // query() hands back the raw response, failed status and all.
    EXPECT_EQ(features.status, STATUS_SYNTAX_ERROR);
    try {
        pool.fetchFeatures(feature, features);
        ADD_FAILURE() << "no exception";
    } catch (const SvdbException& e) {
        // fetchFeatures turns the failed status into an SvdbException that names the request and
        // the status text.
        EXPECT_EQ(e.message(), "svdb feature request failed: syntax error: ");
        EXPECT_EQ(e.status(), STATUS_SYNTAX_ERROR);
    }
    ReportRequest report;
    ReportResponse answer;
    try {
        pool.report(report, answer);
        ADD_FAILURE() << "no exception";
    } catch (const SvdbException& e) {
        EXPECT_EQ(e.message(), "svdb report request failed: no such id: ");
        // A report can fail through its result code while the status stays OK.
        EXPECT_EQ(e.status(), STATUS_OK);
    }
    // Not retried, and the session stays in use.
    EXPECT_EQ(server.lines("CONNECT ").size(), 1u);
    // One line each for ping, query, fetchFeatures and report: an SvdbException is never retried.
    EXPECT_EQ(server.lines("REQUEST ").size(), 4u);
    EXPECT_EQ(pool.connections(), 1u);
    // requests() is zero once every call has returned, because no session is still lent out.
    EXPECT_EQ(pool.requests(), 0u);
}

TEST_F(PoolTest, AResponseCutMidwayIsRetriedOnAnotherSession)
{
    // The server cuts its first response, so the ping completes only on a second connection.
    FakeSvdbServer server({"--cut", "1"});
    START(server);
    SvdbClientPool pool(factory, resolver, settings({{1, {server.port()}}}));
    pool.ping();
    EXPECT_EQ(server.lines("CONNECT ").size(), 2u);
    EXPECT_EQ(pool.connections(), 1u) << "the broken session was closed";
}

TEST_F(PoolTest, AllServersDown)
{
    const std::uint16_t closed = test::closedPort();
    // Two groups of one closed port each, so every group fails.
    SvdbClientPool pool(factory, resolver, settings({{1, {closed}}, {2, {test::closedPort()}}}));
    const std::string message = transportFailure([&] { pool.ping(); });
    const std::string prefix = "Svdb server query failed: No server available: ";
    // compare() returns 0 only when the message begins with the prefix.
    EXPECT_EQ(message.compare(0, prefix.size(), prefix), 0) << message;
    EXPECT_GT(message.size(), prefix.size()) << "the last error is named";
    // Later attempts find every address parked.
    EXPECT_EQ(factory.opens(closed), 1);
    EXPECT_EQ(pool.connections(), 0u);
}

TEST_F(PoolTest, RetriesAreCounted)
{
    // The server refuses every handshake as busy.
    FakeSvdbServer busy({"--connect-result", "1"});
    START(busy);
    SvdbClientPoolConfig config = settings({{1, {busy.port()}}});
    // Nothing stays parked, so every attempt reaches the server.
    config.failTimeout = base::Timeout(0.0);
    {
        SvdbClientPool pool(factory, resolver, config);
        // With the default configuration one ping makes four attempts, each refused, and the last
        // refusal is named in the message.
        EXPECT_EQ(transportFailure([&] { pool.ping(); }),
                  "Svdb server query failed: No server available: SvDB server refused the connection: busy: ");
        // Waiting for four CLOSED lines lets the server log every session before the lines are
        // counted. The inner scope destroys this pool before the next one is built.
        EXPECT_TRUE(busy.waitFor("CLOSED ", 4));
        EXPECT_EQ(busy.lines("CONNECT ").size(), 4u);
    }
    // With no retries a ping makes exactly one attempt, which takes the total to 5.
    config.retries = 0;
    SvdbClientPool once(factory, resolver, config);
    EXPECT_NE(transportFailure([&] { once.ping(); }), "");
    EXPECT_TRUE(busy.waitFor("CLOSED ", 5));
    EXPECT_EQ(busy.lines("CONNECT ").size(), 5u);
}

TEST_F(PoolTest, TheSecondGroupOnlyWhenTheFirstFails)
{
    FakeSvdbServer first;
    FakeSvdbServer second;
    START(first);
    START(second);
    {
        SvdbClientPool pool(factory, resolver, settings({{1, {first.port()}}, {2, {second.port()}}}));
        for (int i = 0; i < 3; ++i) {
            pool.ping();
            // Flushing drops the idle session, so each ping connects afresh: three connects, all
            // to the first group.
            pool.flush();
        }
        EXPECT_EQ(first.lines("CONNECT ").size(), 3u);
        EXPECT_EQ(second.lines("CONNECT ").size(), 0u);
    }
    // With the first group's server stopped, a new pool falls through to group 2.
    first.stop();
    SvdbClientPool pool(factory, resolver, settings({{1, {first.port()}}, {2, {second.port()}}}));
    pool.ping();
    EXPECT_EQ(second.lines("CONNECT ").size(), 1u);
}

TEST_F(PoolTest, ARefusingAddressIsParked)
{
    FakeSvdbServer server;
    START(server);
    const std::uint16_t closed = test::closedPort();
    SvdbClientPoolConfig config = settings({{1, {closed}}, {2, {server.port()}}});
    // A failed address stays parked for an hour, longer than the test runs.
    config.failTimeout = base::Timeout(3600.0);
    {
        SvdbClientPool pool(factory, resolver, config);
        // The first ping tries the closed port in group 1, parks it, and succeeds through group 2.
        pool.ping();
        pool.flush();
        pool.ping();
        // After the flush the second ping skips the parked address and opens the server again.
        EXPECT_EQ(factory.opens(closed), 1) << "skipped while parked";
        EXPECT_EQ(factory.opens(server.port()), 2);
    }
    config.failTimeout = base::Timeout(0.0);
    SvdbClientPool pool(factory, resolver, config);
    pool.ping();
    pool.flush();
    pool.ping();
    // One open comes from the first pool and one from each ping of this pool, since a zero fail
    // timeout parks nothing.
    EXPECT_EQ(factory.opens(closed), 3) << "tried again once the parking is over";
}

TEST_F(PoolTest, TenThreadsOpenAtMostFiveSessions)
{
    // Each response is delayed by 0.2 s, so the ten pings overlap and compete for sessions.
    FakeSvdbServer server({"--delay", "0.2"});
    START(server);
    SvdbClientPool pool(factory, resolver, settings({{1, {server.port()}}}));
    std::vector<std::thread> threads;
    // Each thread writes only its own slot, so the vector needs no lock.
    std::vector<std::string> failures(10);
    for (int i = 0; i < 10; ++i)
        threads.emplace_back([&pool, &failures, i] {
            try {
                pool.ping();
            } catch (const debug::Exception& e) {
                failures[i] = e.message();
            }
        });
    for (std::thread& t : threads)
        t.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
    EXPECT_LE(server.lines("CONNECT ").size(), 5u);
    EXPECT_GE(server.lines("CONNECT ").size(), 1u);
    // Each of the ten pings reaches the server once, however few sessions were shared between
    // them.
    EXPECT_EQ(server.lines("REQUEST ").size(), 10u);
    EXPECT_LE(pool.connections(), 5u);
    EXPECT_EQ(pool.requests(), 0u);
}

TEST_F(PoolTest, AnIdleSessionTheServerClosedIsReplacedQuietly)
{
    // The server closes each connection right after it answers.
    FakeSvdbServer server({"--close-after-response"});
    START(server);
    SvdbClientPoolConfig config = settings({{1, {server.port()}}});
    // A failure could not hide behind a retry.
    config.retries = 0;
    SvdbClientPool pool(factory, resolver, config);
    pool.ping();
    // The close must have happened before the second ping, or that ping would simply reuse a live
    // session.
    ASSERT_TRUE(server.waitFor("CLOSED ", 1));
    pool.ping();
    // The second ping sees the dead session, opens a new one and succeeds without throwing.
    EXPECT_EQ(server.lines("CONNECT ").size(), 2u);
}

TEST_F(PoolTest, FlushWhileASessionIsLent)
{
    // A 3-second delay keeps the second ping in flight while flush() runs.
    FakeSvdbServer server({"--delay", "3"});
    START(server);
    SvdbClientPool pool(factory, resolver, settings({{1, {server.port()}}}));
    pool.ping();
    // The background ping borrows the idle session the first ping left in the pool.
    std::thread busy([&pool] { pool.ping(); });
    ASSERT_TRUE(server.waitFor("REQUEST ", 2));
    // Exactly one session is lent out while the second REQUEST waits for its answer.
    EXPECT_EQ(pool.requests(), 1u);
    pool.flush();
    busy.join();
    // The flush marked the lent session, so it is closed on its return instead of going back to
    // the pool.
    EXPECT_EQ(pool.connections(), 0u) << "the lent session closed on its return";
    pool.ping();
    EXPECT_EQ(server.lines("CONNECT ").size(), 2u);
}

TEST_F(PoolTest, OversizedResponsesAreTransportFailures)
{
    // A 100-byte ping message against a 50-byte response limit.
    FakeSvdbServer server({"--ping-message", std::string(100, 'p')});
    START(server);
    SvdbClientPoolConfig config = settings({{1, {server.port()}}});
    config.maxResponseSize = 50;
    config.retries = 1;
    SvdbClientPool pool(factory, resolver, config);
    EXPECT_EQ(transportFailure([&] { pool.ping(); }), "Svdb server query failed: Size limit exceeded");
    // retries = 1 allows two attempts, and both hit the limit.
    EXPECT_EQ(server.lines("CONNECT ").size(), 2u);
}

TEST_F(PoolTest, AnEmptyServerMapIsRefused)
{
    SvdbClientPoolConfig config;
    // A default config has no servers, so construction asserts before any socket is opened.
    EXPECT_EQ(debug::test::assertionOf([&] { SvdbClientPool pool(factory, resolver, config); }),
              "Assertion '!config.servers.empty()' failed");
    EXPECT_EQ(factory.opens(0), 0);
}

} // namespace
} // namespace svproto
} // namespace tamrix
