// Server selection and the per-session admission flow against fake
// guardline servers on 127.0.0.1, .2 and .3, found through a resolver of
// the test's own; the assertions look at what the servers logged.
#include "libguardline/GuardlineClientPool.h"

#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/GuardlineExceptions.h"
#include "libguardline/PriorityPools.h"
#include "libguardline/Response.h"
#include "libguardline/tests/FakeGuardlineServer.h"

#include "libbase/MailType.h"
#include "libbase/Timestamp.h"
#include "libbase/tests/LambdaTask.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace guardline {
namespace {

using test::failureOf;
using test::FakeGuardlineServer;
using test::requestsOf;

// Names to addresses; any other name is not found.
class TestResolver : public net::Resolver {
public:
    // Forward lookups return the configured list, which may hold several addresses; any other name
    // throws NameNotFound, which the pools have to survive when a configured name is not listed
    // here.
    void lookup(const std::string& name, std::vector<net::IpAddress>* addresses) override
    {
        const auto found = names.find(name);
        if (found == names.end())
            throw net::NameNotFound(name, __FILE__, __LINE__);
        *addresses = found->second;
    }
    // Reverse lookups always fail, whatever the address.
    std::string lookup(const net::IpAddress& address) override
    {
        throw net::NameNotFound(address.toString(), __FILE__, __LINE__);
    }

    std::map<std::string, std::vector<net::IpAddress>> names;
};

// The codes of the session's requests (connect to resend), in order.
std::vector<std::uint32_t> sessionCodes(const FakeGuardlineServer& server)
{
    std::vector<std::uint32_t> codes;
    // Each logged request is JSON containing "code":N; the 7 characters of "code": are skipped and
    // stoul reads up to the first non-digit, so ..."code":40,... yields 40.
    for (const std::string& line : server.lines("request")) {
        const std::size_t at = line.find("\"code\":");
        const std::uint32_t code = static_cast<std::uint32_t>(std::stoul(line.substr(at + 7)));
        // Codes outside the connect-to-resend range are dropped, so only the session's own
        // exchanges are compared, not those made while setting up the pool.
        if (code >= REQUEST_CONNECT && code <= REQUEST_RESEND)
            codes.push_back(code);
    }
    return codes;
}

// Substring test on logged JSON; the assertions that use it depend on the key order the requests
// are written in.
bool contains(const std::string& line, const std::string& part)
{
    return line.find(part) != std::string::npos;
}

class SessionFlowTest : public ::testing::Test {
protected:
    // These are generous defaults; the tests about timeouts set their own shorter values.
    SessionFlowTest()
    {
        config.connectTimeout = 10.0;
        config.dataTimeout = 10.0;
        resolver.names["one"] = {net::IpAddress("127.0.0.1")};
        resolver.names["two"] = {net::IpAddress("127.0.0.2")};
        resolver.names["three"] = {net::IpAddress("127.0.0.3")};
        // One name resolving to two addresses: with a single port, this enters two servers at
        // once.
        resolver.names["two-and-three"] = {net::IpAddress("127.0.0.2"), net::IpAddress("127.0.0.3")};
    }

    // Appends to that priority's list, so one priority can hold several servers and one name can
    // appear under several priorities; the port is the one the fake server actually bound.
    void addServer(std::uint32_t priority, const std::string& name, const FakeGuardlineServer& server)
    {
        config.servers[priority].push_back(net::HostPort(name, server.port()));
    }

    GuardlineClientPoolConfig config;
    TestResolver resolver;
};

// Priority pools

TEST_F(SessionFlowTest, NewSessionsShareTheBestPriorityAtRandom)
{
    FakeGuardlineServer one;
    FakeGuardlineServer two("{}", "127.0.0.2");
    FakeGuardlineServer three("{}", "127.0.0.3");
    REQUIRE_STARTED(one);
    REQUIRE_STARTED(two);
    REQUIRE_STARTED(three);
    addServer(1, "one", one);
    addServer(1, "two", two);
    addServer(2, "three", three);
    // The resolver does not know this name; it sits in the best priority, and the pools must skip
    // it instead of failing.
    addServer(1, "unknown", three);
    PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
    std::map<net::SocketAddress, int> chosen;
    // Forty draws, each picking among the usable priority-1 servers.
    for (int i = 0; i < 40; ++i)
        ++chosen[pools.get()->serverAddress()];
    // More than 5 of 40 for each leaves room for chance, but still catches a pool that always
    // picks the same server.
    EXPECT_GT(chosen[one.address()], 5);
    EXPECT_GT(chosen[two.address()], 5);
    // Priority 2 is never reached while priority 1 has working servers.
    EXPECT_EQ(chosen.count(three.address()), 0u);
    // Each server was tested once, then trusted.
    EXPECT_EQ(requestsOf(one, REQUEST_PING).size(), 1u);
    EXPECT_EQ(requestsOf(two, REQUEST_PING).size(), 1u);
}

TEST_F(SessionFlowTest, AFailedTestPingFallsThroughToTheNextPriority)
{
    // Any code but 0 fails the test.
    FakeGuardlineServer one(R"({"answers": {"10": {"code": 5}}})");
    FakeGuardlineServer two("{}", "127.0.0.2");
    FakeGuardlineServer three("{}", "127.0.0.3");
    REQUIRE_STARTED(one);
    REQUIRE_STARTED(two);
    REQUIRE_STARTED(three);
    addServer(1, "one", one);
    addServer(1, "two", two);
    addServer(2, "three", three);
    // Long enough that the failed server stays excluded for all 40 draws.
    config.failTimeout = 60.0;
    PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
    std::map<net::SocketAddress, int> chosen;
    for (int i = 0; i < 40; ++i)
        ++chosen[pools.get()->serverAddress()];
    // The draw of the failing server went to priority 2 once; it stayed
    // excluded afterwards.
    EXPECT_EQ(chosen[three.address()], 1);
    // 39 + 1 = 40: every draw after the fallback went to the other priority-1 server.
    EXPECT_EQ(chosen[two.address()], 39);
    EXPECT_EQ(requestsOf(one, REQUEST_PING).size(), 1u);
    // Asking for the excluded server by address fails at once instead of testing it again.
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pools.get(one.address()); }),
              "get: No guardline server available at " + one.address().toString() + ".");
}

TEST_F(SessionFlowTest, ServersEnteredOnceAndOnlyWithAProtocolIdAtLeastTheClients)
{
    FakeGuardlineServer one;
    FakeGuardlineServer two("{}", "127.0.0.2");
    REQUIRE_STARTED(one);
    REQUIRE_STARTED(two);
    // One name for both, so at one port.
    FakeGuardlineServer three("{}", "127.0.0.3:" + std::to_string(two.port()));
    // Answers the version request as 2.0: never used.
    FakeGuardlineServer old(R"({"answers": {"80": {"protocolId": 1735131648}}})");
    REQUIRE_STARTED(three);
    REQUIRE_STARTED(old);
    // The same name at priorities 3 and 5 must still give a single pool; priority 3 is the best
    // one here.
    addServer(3, "one", one);
    addServer(5, "one", one);
    // Registered with two's port, so the two addresses behind this name reach both two and three.
    addServer(5, "two-and-three", two);
    // Same name as one, but with the old server's port.
    addServer(4, "one", old);
    PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
    EXPECT_EQ(pools.get()->serverAddress(), one.address());
    // A handshake and a version request for the one pool of the server.
    EXPECT_EQ(requestsOf(one, REQUEST_VERSION).size(), 2u);
    EXPECT_EQ(pools.get(two.address())->serverAddress(), two.address());
    EXPECT_EQ(pools.get(three.address())->serverAddress(), three.address());
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pools.get(old.address()); }),
              "get: No guardline server available at " + old.address().toString() + ".");
    // The old server was asked too, so it was refused for its answer, not for being unreachable.
    EXPECT_EQ(requestsOf(old, REQUEST_VERSION).size(), 2u);
}

TEST_F(SessionFlowTest, NoServerAtAll)
{
    config.servers[1].push_back(net::HostPort("unknown", 22222));
    PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pools.get(); }), "refresh: No guardline server available.");
    // The second call fails with the same message, so the failed refresh leaves no state that
    // changes the outcome.
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pools.get(); }), "refresh: No guardline server available.");
}

TEST_F(SessionFlowTest, AFailureIsStampedWithItsOwnTime)
{
    // The third version request is the handshake of a new connection after
    // the server closed the first: it never gets an answer.
    FakeGuardlineServer one(R"({"idleClose": 0.2, "answers": {"80": [{}, {}, {"silent": true}]}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    config.failTimeout = 1.0;
    // failTimeout 1.0 is shorter than connectTimeout 1.5, so an exclusion counted from the start
    // of the attempt would already be over when the attempt fails.
    config.connectTimeout = 1.5;
    PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
    base::SharedPtr<ClientPool> pool = pools.get();
    // Waits until the server has closed the idle connection, so the query below has to reconnect.
    ASSERT_TRUE(one.waitFor("closed", 1));
    Response response;
    EXPECT_THROW(pools.query(pool, REQUEST_PING, PingRequest(), response), GuardlineUnavailable);
    // The handshake took longer than failTimeout; the server is excluded
    // all the same.
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pools.get(one.address()); }),
              "get: No guardline server available at " + one.address().toString() + ".");
    // 1.2 s outlasts failTimeout counted from the failure; afterwards the same pool object comes
    // back, not a new one.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(pools.get(one.address()), pool);
}

// The session flow

class SessionFlowClientTest : public SessionFlowTest {
protected:
    // Fixed client endpoint and mail addresses; their text is what the request assertions look
    // for.
    const net::SocketAddress client = net::SocketAddress("192.0.2.9:4321");
    const net::EmailAddress sender = net::EmailAddress("alice@example.org");
    const net::EmailAddress first = net::EmailAddress("bob@example.net");
    const net::EmailAddress second = net::EmailAddress("carol@example.net");
    const net::EmailAddress third = net::EmailAddress("dave@example.net");
    // Shared out-parameter; each assertion reads it right after the call it checks.
    GuardlineResult result;
};

TEST_F(SessionFlowClientTest, OneSessionFromConnectToDisconnect)
{
    FakeGuardlineServer one(R"({"answers": {
        "20": {"sessionId": 77, "code": 10, "delay": 2.5, "text": "slow"},
        "40": {"code": 20, "text": "no such user"},
        "50": {"code": 32}}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    // The third argument, 40, is sent as load in the connect request (checked below).
    GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 40, result);
    EXPECT_EQ(ticket.sessionId, 77u);
    EXPECT_EQ(ticket.server, one.address());
    // The script's connect answer carries a delay and a text, and the result takes both over.
    EXPECT_EQ(result.type, VERDICT_THROTTLED);
    EXPECT_EQ(result.text, "slow");
    EXPECT_NEAR(result.delay.seconds(), 2.5, 1e-6);

    pool.onMailFrom(ticket, sender, result);
    EXPECT_EQ(result.type, VERDICT_OK);
    pool.onRcptTo(ticket, first, result);
    // Refused, and still part of the session's history.
    EXPECT_EQ(result.type, VERDICT_INVALID);
    // A refused recipient is kept in ticket.recipients, so it would go along with any resend.
    EXPECT_EQ(ticket.recipients.count(first), 1u);
    pool.onEndOfData(ticket, base::MailType(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL), result);
    EXPECT_EQ(result.type, VERDICT_GREYLISTED);
    // Mail from, recipient and end of data used sequences 1 to 3; the ticket now holds 4, the
    // number the disconnect request carries.
    EXPECT_EQ(ticket.sequence, 4u);
    pool.onDisconnect(ticket);
    // Disconnect invalidates the ticket; using it afterwards throws, naming session 0.
    EXPECT_FALSE(ticket.valid());

    // Five session codes, one per call from onConnect to onDisconnect, in call order.
    ASSERT_EQ(sessionCodes(one), (std::vector<std::uint32_t>{20, 30, 40, 50, 60}));
    EXPECT_TRUE(contains(requestsOf(one, 20)[0], "\"clientAddress\":\"192.0.2.9\",\"clientPort\":4321,\"load\":40"));
    EXPECT_TRUE(contains(requestsOf(one, 30)[0], "\"sender\":\"alice@example.org\",\"sequence\":1,\"sessionId\":77"));
    EXPECT_TRUE(contains(requestsOf(one, 50)[0], "\"mailType\":3,\"sequence\":3,\"sessionId\":77"));
    EXPECT_TRUE(contains(requestsOf(one, 60)[0], "\"sequence\":4,\"sessionId\":77"));
    EXPECT_EQ(failureOf<InvalidGuardlineSession>([&] { pool.onMailFrom(ticket, sender, result); }),
              "Invalid session 0 at command 'MailFrom'");
}

TEST_F(SessionFlowClientTest, ExchangesThatTimeOutAreResentThenGivenUp)
{
    FakeGuardlineServer one(R"({"answers": {"20": {"sessionId": 5},
        "30": {"silent": true}, "70": {"silent": true}}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    // 0.3 s, so each silent exchange times out quickly.
    config.dataTimeout = 0.3;
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 0, result);
    EXPECT_EQ(failureOf<RetriesExceeded>([&] { pool.onMailFrom(ticket, sender, result); }),
              "mailfrom: Retries exceeded.");
    // One unanswered mail from, then three resend attempts, each also unanswered, before
    // RetriesExceeded.
    EXPECT_EQ(sessionCodes(one), (std::vector<std::uint32_t>{20, 30, 70, 70, 70}));
    // The session id from connect stays on the ticket after the failure.
    EXPECT_EQ(ticket.sessionId, 5u);
}

TEST_F(SessionFlowClientTest, AnOnlyServerThatRefusesConnectionsFailsAtOnce)
{
    FakeGuardlineServer one(R"({"answers": {"20": {"sessionId": 5}}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    pool.enableStatistics(true);
    GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 0, result);
    // With its only server stopped there is nothing to fall back to, so the call fails with
    // GuardlineUnavailable.
    one.stop();
    EXPECT_EQ(failureOf<GuardlineUnavailable>([&] { pool.onMailFrom(ticket, sender, result); }),
              "get: No guardline server available.");
    const GuardlineClientPool::Statistics statistics = pool.flushStatistics();
    // The failed call is still counted under its request type.
    ASSERT_EQ(statistics.count(REQUEST_MAIL_FROM), 1u);
    EXPECT_EQ(statistics.at(REQUEST_MAIL_FROM).count, 1u);
    EXPECT_EQ(statistics.at(REQUEST_MAIL_FROM).failed, 1u);
}

TEST_F(SessionFlowClientTest, HistoryAskedForIsResentAndTheRequestRepeated)
{
    FakeGuardlineServer one(R"({"answers": {"20": {"sessionId": 5},
        "40": [{"code": 200}, {"code": 200}, {"code": 41}], "70": {"sessionId": 5}}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    pool.enableStatistics(true);
    GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 0, result);
    pool.onRcptTo(ticket, first, result);
    EXPECT_EQ(result.type, VERDICT_BLACKLISTED);
    // Each answer of 200 to the recipient is followed by a resend of the session and a repeat of
    // the recipient; the third answer gives the verdict.
    EXPECT_EQ(sessionCodes(one), (std::vector<std::uint32_t>{20, 40, 70, 40, 70, 40}));
    const GuardlineClientPool::RequestStatistics rcpt = pool.flushStatistics().at(REQUEST_RCPT_TO);
    EXPECT_EQ(rcpt.count, 5u);
    EXPECT_EQ(rcpt.resent, 4u);
    EXPECT_EQ(rcpt.other, 1u);
    EXPECT_GE(rcpt.maximum, rcpt.average);
}

TEST_F(SessionFlowClientTest, ASessionMovesWithItsHistory)
{
    FakeGuardlineServer one(R"({"answers": {"20": {"sessionId": 5}}})");
    FakeGuardlineServer two(R"({"answers": {"70": {"sessionId": 900}}})", "127.0.0.2");
    REQUIRE_STARTED(one);
    REQUIRE_STARTED(two);
    addServer(1, "one", one);
    addServer(2, "two", two);
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    GuardlineSessionTicket ticket = pool.onConnect(client, 300.0, 0, result);
    pool.onMailFrom(ticket, sender, result);
    pool.onRcptTo(ticket, second, result);
    pool.onRcptTo(ticket, first, result);
    // With one stopped, the next recipient moves the session to the priority-2 server, which
    // learns it through a resend.
    one.stop();
    pool.onRcptTo(ticket, third, result);

    // The new server's session id replaces the old one on the ticket.
    EXPECT_EQ(ticket.sessionId, 900u);
    EXPECT_EQ(ticket.server, two.address());
    EXPECT_EQ(sessionCodes(two), (std::vector<std::uint32_t>{70, 40}));
    const std::string resend = requestsOf(two, 70).at(0);
    // Recipients come in sorted order, not in the order they were added: the second address was
    // added first.
    EXPECT_TRUE(contains(resend, "\"recipients\":[\"bob@example.net\",\"carol@example.net\"]")) << resend;
    // The three requests after connect took sequences 1 to 3, so the resend and the recipient
    // after it both carry 4.
    EXPECT_TRUE(contains(resend, "\"sender\":\"alice@example.org\",\"sequence\":4")) << resend;
    // A resend carries no session id; the server answers with a new one.
    EXPECT_FALSE(contains(resend, "sessionId")) << resend;
    EXPECT_TRUE(contains(requestsOf(two, 40).at(0), "\"recipient\":\"dave@example.net\",\"sequence\":4,"
                                                    "\"sessionId\":900"));
}

TEST_F(SessionFlowClientTest, ConnectRetriesAndAborts)
{
    FakeGuardlineServer one(R"({"answers": {"20": {"code": 200}}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    pool.enableStatistics(true);
    EXPECT_EQ(failureOf<RetriesExceeded>([&] { pool.onConnect(client, 300.0, 0, result); }),
              "connect: Retries exceeded.");
    // Four connect attempts, each answered with code 200, before RetriesExceeded.
    EXPECT_EQ(sessionCodes(one), (std::vector<std::uint32_t>(4, 20)));

    // Replacing the script on the running server changes the answers to the next attempts.
    one.setScript(R"({"answers": {"20": {"code": 100, "text": "go away"}}})");
    pool.resetStatistics();
    // The answer's text becomes the reason in the exception message.
    EXPECT_EQ(failureOf<GuardlineSessionAborted>([&] { pool.onConnect(client, 300.0, 0, result); }),
              "Aborted session 0 with reason 'go away'");
    EXPECT_EQ(pool.flushStatistics().at(REQUEST_CONNECT).failed, 2u);
}

TEST_F(SessionFlowClientTest, ACustomMessageWhoseAttemptsAllFailIsNoVerdict)
{
    // The answers are used in turn, and the last, silent one keeps answering every later attempt.
    FakeGuardlineServer one(R"({"answers": {"100": [{"code": 41, "text": "listed"}, {"silent": true}]}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    config.dataTimeout = 0.3;
    GuardlineClientPool pool(net::DefaultSocketFactory::instance(), resolver, config);
    pool.onCustomMessage("hello", result);
    EXPECT_EQ(result.type, VERDICT_BLACKLISTED);
    EXPECT_EQ(result.text, "listed");
    EXPECT_EQ(failureOf<RetriesExceeded>([&] { pool.onCustomMessage("hello", result); }),
              "custom: Retries exceeded.");
    // One answered request plus four unanswered attempts.
    EXPECT_EQ(requestsOf(one, REQUEST_CUSTOM).size(), 5u);
}

TEST_F(SessionFlowClientTest, FibersOfOneThreadShareThePool)
{
    FakeGuardlineServer one(
        R"({"answers": {"20": [{"sessionId": 1}, {"sessionId": 2, "gate": "second"},
        {"sessionId": 3}]}})");
    REQUIRE_STARTED(one);
    addServer(1, "one", one);
    // One connection, held by the first fiber while the second waits.
    config.initialPoolSize = 1;
    config.averageTime = 600.0;
    GuardlineClientPool pool(scheduler::SchedulerSocketFactory::instance(), resolver, config);
    std::mutex mutex;
    std::vector<std::string> events;
    auto report = [&](const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    };
    bool firstDone = false;
    // The three fibers share this one thread and one scheduler; Scheduler::sleep lets the others
    // run while one polls.
    std::thread runner([&] {
        scheduler::Scheduler scheduler;
        std::vector<std::function<void()>> bodies = {
            [&] {
                GuardlineResult own;
                pool.onConnect(client, 300.0, 0, own);
                // Set after the first session, so the second fiber does not start before the next
                // connect is under way.
                firstDone = true;
                // This connect's answer is gated, so the fiber holds the only connection until the
                // gate opens.
                report("session " + std::to_string(pool.onConnect(client, 300.0, 0, own).sessionId));
            },
            [&] {
                while (!firstDone || pool.requests() == 0)
                    scheduler::Scheduler::sleep(0.005);
                GuardlineResult own;
                report("session " + std::to_string(pool.onConnect(client, 300.0, 0, own).sessionId));
            },
            [&] {
                // Polls until pool.requests() reaches 2, then reports and opens the gate that
                // holds the second session's answer.
                while (pool.requests() < 2)
                    scheduler::Scheduler::sleep(0.005);
                report("both waiting");
                one.openGate("second");
            }};
        std::vector<base::SharedPtr<scheduler::Fiber>> fibers;
        for (std::function<void()>& body : bodies) {
            // Each body is wrapped as a task, made into a fiber and scheduled.
            fibers.push_back(scheduler::Fiber::create(base::test::task(body)));
            scheduler.schedule(fibers.back(), base::Timestamp());
        }
        scheduler.run();
    });
    runner.join();
    // The order shows the second fiber waited: its session 3 is reported only after the gated
    // answer 2 came back.
    EXPECT_EQ(events, (std::vector<std::string>{"both waiting", "session 2", "session 3"}));
    // Both fibers were served over the single connection, and the server saw it open once.
    EXPECT_EQ(pool.connections(), 1u);
    EXPECT_EQ(one.lines("open").size(), 1u);
}

} // namespace
} // namespace guardline
} // namespace tamrix
