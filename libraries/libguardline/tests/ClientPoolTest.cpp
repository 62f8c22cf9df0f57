// The per-server pool against the fake guardline server: the version
// handshake, queries, refusals, failed exchanges, stray bytes, connections
// closed by the server, the demand-driven number of connections, and
// fibers that wait for answers or connections while the others of their
// thread go on.
#include "libguardline/PriorityPools.h"

#include "libguardline/GuardlineClientFactory.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineCommon.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/Response.h"
#include "libguardline/tests/FakeGuardlineServer.h"

#include "libbase/Timestamp.h"
#include "libbase/tests/LambdaTask.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamrix {
namespace guardline {
namespace {

using base::test::task;
using test::failureOf;
using test::FakeGuardlineServer;
using test::requestsOf;

// Polls the condition for up to 20 seconds.
bool eventually(const std::function<bool()>& condition)
{
    // Checks before each wait, so a condition that is already true costs no sleep. It returns
    // false only once 20 seconds have passed with the condition still false, sleeping the thread 2
    // ms between checks.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Parks the calling fiber until the server has logged a request of the
// code; false after 20 seconds.
bool fiberAwaitsRequest(const FakeGuardlineServer& server, std::uint32_t code)
{
    // 4000 rounds of 5 ms make the 20 seconds. Scheduler::sleep parks only this fiber, so the
    // others of its thread, including the one sending the request, keep running.
    for (int i = 0; i < 4000; ++i) {
        if (!requestsOf(server, code).empty())
            return true;
        scheduler::Scheduler::sleep(0.005);
    }
    return false;
}

class ClientPoolTest : public ::testing::Test {
protected:
    // Ten-second timeouts are far longer than any exchange here; tests where a timeout must fire
    // lower dataTimeout to 0.5.
    ClientPoolTest()
    {
        config.connectTimeout = 10.0;
        config.dataTimeout = 10.0;
    }

    // The whole message a failed query gives. For example, with reason "connect: Connection
    // refused" it ends ": connect: Connection refused.", with a period added after the reason.
    static std::string unavailable(const net::SocketAddress& server, const std::string& reason)
    {
        return "query: No guardline server available at " + server.toString() + ": " + reason + ".";
    }

    GuardlineClientPoolConfig config;
};

TEST_F(ClientPoolTest, HandshakeIdVersionAndQuery)
{
    // The fake answers requests of code 80 with the protocolId and peerId below, and code-20
    // requests with the given fields.
    FakeGuardlineServer server(R"({"answers": {
        "80": {"protocolId": 1735131906, "peerId": 8286623318656680002},
        "20": {"code": 11, "sessionId": 77, "delay": 1.5, "text": "slow down"}}})");
    REQUIRE_STARTED(server);
    ClientPool pool(net::DefaultSocketFactory::instance(), config, server.address());
    EXPECT_EQ(pool.serverAddress(), server.address());
    // Constructing the pool opens no connection.
    EXPECT_EQ(pool.connections(), 0u);

    // id() and version() make the first connection and keep it: the log below shows them on conn 1
    // together with the later query.
    EXPECT_EQ(pool.id(), 0x7300000100000042ull);
    EXPECT_EQ(pool.version(), 0x676C0302u);
    EXPECT_EQ(toProtocolVersionString(pool.version()), "3.2");

    ConnectRequest request;
    request.clientAddress = net::IpAddress("192.0.2.1");
    request.sessionTimeout = base::Timediff(300.0);
    request.load = 42;
    request.clientPort = 25000;
    // The preset fields show that query overwrites code and text with the answer's.
    Response response(RESPONSE_ABORT);
    response.text = "stale";
    pool.query(REQUEST_CONNECT, request, response);
    EXPECT_EQ(response.code, 11u);
    EXPECT_EQ(response.sessionId, 77u);
    EXPECT_NEAR(response.delay.seconds(), 1.5, 1e-9);
    EXPECT_EQ(response.text, "slow down");
    // The connection stays in the pool after the query; requests() counts only queries in flight.
    EXPECT_EQ(pool.connections(), 1u);
    EXPECT_EQ(pool.requests(), 0u);

    // Handshake, id and twice version on one connection, then the query.
    const std::string version = R"({"code":80,"conn":1,"event":"request","members":{"protocolId":1735131904},)"
                                R"("tags":[100]})";
    // The connect request's members appear in the log as the fake decodes them, with
    // sessionTimeout as 300.0 seconds.
    EXPECT_EQ(server.lines("request"),
              (std::vector<std::string>{
                  version, version, version, version,
                  R"({"code":20,"conn":1,"event":"request","members":{"clientAddress":"192.0.2.1",)"
                  R"("clientPort":25000,"load":42,"sessionTimeout":300.0},"tags":[200,201,202,203]})"}));
    EXPECT_EQ(server.lines("open").size(), 1u);

    // flush closes the idle connection, which the fake logs as closed by the client; a second
    // flush on the empty pool changes nothing.
    pool.flush();
    EXPECT_EQ(pool.connections(), 0u);
    ASSERT_TRUE(server.waitFor("closed", 1));
    EXPECT_EQ(server.lines("closed"), (std::vector<std::string>{R"({"by":"client","conn":1,"event":"closed"})"}));
    pool.flush();
    EXPECT_EQ(pool.connections(), 0u);
}

TEST_F(ClientPoolTest, RefusedVersionAndNothingListening)
{
    FakeGuardlineServer server(R"({"answers": {"80": {"code": 3}}})");
    REQUIRE_STARTED(server);
    // closedPort yields a localhost port with no listener, so connect is refused.
    const net::SocketAddress nowhere(net::IpAddress::LOCALHOST, test::closedPort());
    // The failure says why no connection could be had.
    const std::pair<net::SocketAddress, std::string> cases[] = {
        {server.address(), "Server at " + server.address().toString() + " uses an incompatible protocol"},
        {nowhere, "connect: Connection refused"},
    };
    // Each case uses a fresh pool. query, id and version each throw GuardlineUnavailable with the
    // same reason, while ping reports false without throwing, and no connection or request is left
    // behind.
    for (const auto& c : cases) {
        const net::SocketAddress& address = c.first;
        SCOPED_TRACE(address.toString());
        ClientPool pool(net::DefaultSocketFactory::instance(), config, address);
        EXPECT_EQ(failureOf<GuardlineUnavailable>([&] {
                      Response response;
                      pool.query(REQUEST_PING, PingRequest(), response);
                  }),
                  unavailable(address, c.second));
        EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pool.id(); }), unavailable(address, c.second));
        EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pool.version(); }), unavailable(address, c.second));
        bool alive = true;
        EXPECT_NO_THROW(alive = pool.ping());
        EXPECT_FALSE(alive);
        EXPECT_EQ(pool.connections(), 0u);
        EXPECT_EQ(pool.requests(), 0u);
    }
    // Every refused connection was closed.
    EXPECT_TRUE(server.waitFor("closed", 4));
    EXPECT_EQ(server.lines("open").size(), 4u);

    // The factory alone throws the bare ProtocolIncompatible, whose text the pool carries as its
    // reason.
    GuardlineClientFactory factory(net::DefaultSocketFactory::instance(), server.address(), 10.0,
                                   toProtocolId(ProtocolVersion(3, 0)));
    EXPECT_EQ(failureOf<ProtocolIncompatible>([&] { factory.create(); }),
              "Server at " + server.address().toString() + " uses an incompatible protocol.");
}

TEST_F(ClientPoolTest, PingAnswers)
{
    // Six scripted ping answers, in order: plain, code 5, closed, silent, raw bytes, plain. A
    // dataTimeout of 0.5 lets the silent one time out quickly.
    FakeGuardlineServer server(R"({"answers": {"10": [{}, {"code": 5}, {"close": true}, {"silent": true},
                                                      {"raw": "00000000"}, {}]}})");
    REQUIRE_STARTED(server);
    config.dataTimeout = 0.5;
    ClientPool pool(net::DefaultSocketFactory::instance(), config, server.address());
    std::vector<bool> answers;
    for (int i = 0; i < 6; ++i) {
        bool alive = false;
        EXPECT_NO_THROW(alive = pool.ping());
        answers.push_back(alive);
    }
    // Connection 1 serves the first two pings and is lost at the third. The silent and raw answers
    // each lose one more connection, and the sixth ping opens the fourth.
    EXPECT_EQ(answers, (std::vector<bool>{true, false, false, false, false, true}));
    // A ping refused with code 5 leaves its connection usable.
    EXPECT_EQ(server.lines("open").size(), 4u);
}

TEST_F(ClientPoolTest, FailedExchangesCloseTheirConnection)
{
    FakeGuardlineServer server;
    REQUIRE_STARTED(server);
    config.dataTimeout = 0.5;
    ClientPool pool(net::DefaultSocketFactory::instance(), config, server.address());
    struct Case {
        const char* name;
        const char* action;
        std::string failure;
    };
    // Each case scripts one answer to the connect request (code 20); the thrown text need only
    // contain the expected part.
    const std::vector<Case> cases = {
        {"session id of 4 bytes", R"({"raw": "0000000b0000000c000000c80000000400000005"})",
         "Wrong size header for this type"},
        {"4 GiB body", R"({"raw": "00000000ffffffff"})", "Size limit exceeded"},
        {"member past the body", R"({"raw": "0000000000000008000001f400000010"})", "Premature EOF"},
        {"closed without an answer", R"({"close": true})", "Premature EOF"},
        {"no answer", R"({"silent": true})", "Operation timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(std::string(R"({"answers": {"20": )") + c.action + "}}");
        const std::string failure = failureOf<io::IoException>([&] {
            ConnectRequest request;
            request.clientPort = 25;
            Response response;
            pool.query(REQUEST_CONNECT, request, response);
        });
        EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
        // After each failure the connection is gone and nothing is in flight; ping then opens a
        // working one, and flush clears it before the next case.
        EXPECT_EQ(pool.connections(), 0u);
        EXPECT_EQ(pool.requests(), 0u);
        EXPECT_TRUE(pool.ping());
        pool.flush();
    }

    // A request that cannot be written sends nothing at all.
    const std::size_t before = requestsOf(server, 20).size();
    ConnectRequest tooLong;
    tooLong.sessionTimeout = base::Timediff(3e9);
    Response response;
    EXPECT_EQ(failureOf<io::IoException>([&] { pool.query(REQUEST_CONNECT, tooLong, response); }),
              "Size limit exceeded");
    EXPECT_EQ(pool.connections(), 0u);
    EXPECT_TRUE(pool.ping());
    // Neither a new code-20 request nor a malformed line reached the fake, so not even part of the
    // request was sent; the pool also has no connection left after the failure.
    EXPECT_EQ(requestsOf(server, 20).size(), before);
    EXPECT_TRUE(server.lines("malformed").empty());
}

TEST_F(ClientPoolTest, StrayBytesAfterAnAnswer)
{
    // The first answer to a ping is followed by five stray bytes; the second answer is plain.
    FakeGuardlineServer server(R"({"answers": {"10": [{"junk": "deadbeef01"}, {}]}})");
    REQUIRE_STARTED(server);
    ClientPool pool(net::DefaultSocketFactory::instance(), config, server.address());
    EXPECT_TRUE(pool.ping());
    // The stray bytes show up at the next query on that connection, quoted in hex in the failure.
    EXPECT_EQ(failureOf<ProtocolOutOfSync>([&] {
                  Response response;
                  pool.query(REQUEST_PING, PingRequest(), response);
              }),
              "Protocol out-of-sync for " + server.address().toString() + ": deadbeef01.");
    // The out-of-sync connection is dropped, and the failed request is no longer counted.
    EXPECT_EQ(pool.connections(), 0u);
    EXPECT_EQ(pool.requests(), 0u);

    // The next query works on another connection.
    Response response(RESPONSE_ABORT);
    pool.query(REQUEST_PING, PingRequest(), response);
    EXPECT_EQ(response.code, RESPONSE_OK);
    const std::vector<std::string> pings = requestsOf(server, 10);
    ASSERT_EQ(pings.size(), 2u);
    // The second ping in the log went out on conn 2, the replacement.
    EXPECT_NE(pings[1].find("\"conn\":2,"), std::string::npos);
    EXPECT_EQ(pool.connections(), 1u);
}

TEST_F(ClientPoolTest, IdleConnectionClosedByTheServerIsReplacedUnseen)
{
    // The fake closes any connection idle for 0.2 seconds.
    FakeGuardlineServer server(R"({"idleClose": 0.2})");
    REQUIRE_STARTED(server);
    ClientPool pool(net::DefaultSocketFactory::instance(), config, server.address());
    EXPECT_TRUE(pool.ping());
    ASSERT_TRUE(server.waitFor("closed", 1));
    EXPECT_EQ(server.lines("closed"), (std::vector<std::string>{R"({"by":"server","conn":1,"event":"closed"})"}));

    Response response(RESPONSE_ABORT);
    // The pooled connection is dead, yet query neither throws nor reports it: a second connection
    // carries the ping.
    EXPECT_NO_THROW(pool.query(REQUEST_PING, PingRequest(), response));
    EXPECT_EQ(response.code, RESPONSE_OK);
    EXPECT_EQ(server.lines("open").size(), 2u);
    EXPECT_EQ(pool.connections(), 1u);
}

// Fibers of one scheduler, run on a thread of their own while the test
// watches the pool and the server.
class FiberRunner {
public:
    // All bodies must be added before start, because the thread reads m_bodies while it sets up
    // the fibers.
    void add(std::function<void()> body) { m_bodies.push_back(std::move(body)); }
    void start()
    {
        // The scheduler lives on the new thread; run returns once its fibers have finished, which
        // ends the thread that join waits for.
        m_thread = std::thread([this] {
            scheduler::Scheduler scheduler;
            std::vector<base::SharedPtr<scheduler::Fiber>> fibers;
            for (std::function<void()>& body : m_bodies) {
                fibers.push_back(scheduler::Fiber::create(task(body)));
                scheduler.schedule(fibers.back(), base::Timestamp());
            }
            scheduler.run();
        });
    }
    void join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // Joining here keeps a still-joinable std::thread from being destroyed, which would call
    // std::terminate.
    ~FiberRunner() { join(); }

private:
    std::vector<std::function<void()>> m_bodies;
    std::thread m_thread;
};

// What the fibers report, in order.
class Events {
public:
    // Locked because fibers add events from the runner's thread while the test thread reads them.
    void add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
    }
    std::vector<std::string> get()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

// A ping through query; reports "<name> answered" or the failure.
void pingAndReport(ClientPool& pool, Events& events, const std::string& name)
{
    // Only debug::Exception is caught; its text becomes the event.
    std::string failure;
    try {
        Response response(RESPONSE_ABORT);
        pool.query(REQUEST_PING, PingRequest(), response);
    } catch (const debug::Exception& e) {
        failure = e.what();
    }
    events.add(failure.empty() ? name + " answered" : name + " failed: " + failure);
}

TEST_F(ClientPoolTest, BurstAfterCreationOpensUpToTwentyConnections)
{
    // The fake holds every ping answer until the gate "burst" opens.
    FakeGuardlineServer server(R"({"answers": {"10": {"gate": "burst"}}})");
    REQUIRE_STARTED(server);
    // Slow decay: the starting average of 20 holds during the burst.
    config.averageTime = 10.0;
    // 60 seconds keep the held answers from timing out before the gate opens.
    config.dataTimeout = 60.0;
    ClientPool pool(scheduler::SchedulerSocketFactory::instance(), config, server.address());
    Events events;
    FiberRunner runner;
    // 21 fibers, one more than the pool may open, each pinging through query.
    for (int i = 0; i < 21; ++i)
        runner.add([&] { pingAndReport(pool, events, "ping"); });
    runner.start();

    // All 21 are counted; those without a connection wait for one.
    const bool settled = eventually([&] {
        // Settled once all 21 requests are counted and each open connection carries one held ping,
        // the fake having seen exactly as many pings as there are connections.
        return pool.requests() == 21 && requestsOf(server, 10).size() == pool.connections();
    });
    const std::uint32_t connections = pool.connections();
    const std::size_t answeredEarly = events.get().size();
    server.openGate("burst");
    runner.join();

    EXPECT_TRUE(settled);
    // Either 19 or 20 connections are accepted; the exact count is not fixed.
    EXPECT_GE(connections, 19u);
    EXPECT_LE(connections, 20u);
    EXPECT_EQ(answeredEarly, 0u);
    EXPECT_EQ(events.get(), std::vector<std::string>(21, "ping answered"));
    // The waiting requests reused released connections.
    EXPECT_EQ(server.lines("open").size(), connections);
    EXPECT_EQ(pool.requests(), 0u);
    pool.flush();
    EXPECT_EQ(pool.connections(), 0u);
    EXPECT_TRUE(server.waitFor("closed", connections));
}

TEST_F(ClientPoolTest, AfterAQuietSpellASecondRequestWaitsForTheFirstsRelease)
{
    FakeGuardlineServer server(R"({"answers": {"20": {"gate": "first"}}})");
    REQUIRE_STARTED(server);
    // A 0.2-second average base, which the 300 ms pause below outlasts.
    config.averageTime = 0.2;
    ClientPool pool(scheduler::SchedulerSocketFactory::instance(), config, server.address());
    // Longer than the average's base: the first request finds the average
    // at the demand before it, 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    Events events;
    FiberRunner runner;
    runner.add([&] {
        std::string failure;
        try {
            Response response;
            pool.query(REQUEST_CONNECT, ConnectRequest(), response);
        } catch (const debug::Exception& e) {
            failure = e.what();
        }
        events.add(failure.empty() ? "connect answered" : "connect failed: " + failure);
    });
    runner.add([&] {
        // The ping starts only once the connect request has reached the fake, and so holds the
        // only connection.
        if (!fiberAwaitsRequest(server, 20))
            events.add("the connect request never came");
        pingAndReport(pool, events, "ping");
    });
    runner.start();

    // Both requests are counted while the held connect keeps the pool at one connection.
    const bool waiting = eventually([&] { return pool.requests() == 2; });
    const std::uint32_t connections = pool.connections();
    const std::size_t pingsSent = requestsOf(server, 10).size();
    server.openGate("first");
    runner.join();

    EXPECT_TRUE(waiting);
    EXPECT_EQ(connections, 1u);
    // No ping reached the fake before the gate opened: the ping waited rather than opening a
    // second connection.
    EXPECT_EQ(pingsSent, 0u);
    EXPECT_EQ(events.get(), (std::vector<std::string>{"connect answered", "ping answered"}));
    // The ping went out on the connection the connect request released.
    const std::vector<std::string> pings = requestsOf(server, 10);
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_NE(pings[0].find("\"conn\":1,"), std::string::npos);
    EXPECT_EQ(server.lines("open").size(), 1u);
    EXPECT_EQ(pool.requests(), 0u);
}

TEST_F(ClientPoolTest, FiberWaitingForAnAnswerIsParked)
{
    FakeGuardlineServer server(R"({"answers": {"20": {"gate": "slow", "code": 12}}})");
    REQUIRE_STARTED(server);
    ClientPool pool(scheduler::SchedulerSocketFactory::instance(), config, server.address());
    Events events;
    // Both fibers share this thread's scheduler, and only the fast fiber opens the gate. So run
    // ends only because the slow fiber's wait parks it instead of blocking the thread.
    scheduler::Scheduler scheduler;
    base::SharedPtr<scheduler::Fiber> slow = scheduler::Fiber::create(task([&] {
        Response response;
        std::string failure;
        try {
            pool.query(REQUEST_CONNECT, ConnectRequest(), response);
        } catch (const debug::Exception& e) {
            failure = e.what();
        }
        events.add(failure.empty() ? "connect answered " + std::to_string(response.code)
                                   : "connect failed: " + failure);
    }));
    base::SharedPtr<scheduler::Fiber> fast = scheduler::Fiber::create(task([&] {
        if (!fiberAwaitsRequest(server, 20))
            events.add("the connect request never came");
        pingAndReport(pool, events, "ping");
        // Opened after the ping answered, so the ping's answer comes before the connect's.
        server.openGate("slow");
    }));
    scheduler.schedule(slow, base::Timestamp());
    scheduler.schedule(fast, base::Timestamp());
    scheduler.run();

    EXPECT_EQ(events.get(), (std::vector<std::string>{"ping answered", "connect answered 12"}));
    // Here the ping did not wait for the busy connection but opened a second one.
    EXPECT_EQ(server.lines("open").size(), 2u);
}

} // namespace
} // namespace guardline
} // namespace tamrix
