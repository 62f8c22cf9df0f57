// The client pool against the fake velocitor server: the handshake and the
// sequence numbers on the wire, version refusals and parking, failover by
// priority, retries and what the caller finally sees for each kind of
// failure, the packet limits, reuse and replacement of connections and the
// connection limit.
#include "libvelocitor/tests/FakeVelocitorServer.h"

#include "libnet/NameNotFound.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Resolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libserialize/tests/Wire.h"
#include "libthread/Mutex.h"
#include "libvelocitor/ClientPool.h"
#include "libvelocitor/OutOfSync.h"
#include "libvelocitor/UnexpectedId.h"
#include "libvelocitor/tests/TestPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace velocitor {
namespace test {
namespace {

// Skips the test with the peer's reason when the fake server could not be started, for instance
// without python.
#define START(server)                                  \
    if (!(server).started())                           \
    GTEST_SKIP() << (server).failure()

// Resolves only numeric addresses, counting every lookup; any other name
// is unknown.
class NumericResolver : public net::Resolver {
public:
    using net::Resolver::lookup;
    void lookup(const std::string& name, std::vector<net::IpAddress>* addresses) override
    {
        // Every call counts, failed ones included, so tests can tell how many attempts resolved an
        // address; the counter is atomic because queries may run on several threads, as in
        // OneConnectionTakesTurns.
        ++lookups;
        try {
            // IpAddress rejects a non-numeric name with InvalidArgumentException, which is turned
            // into NameNotFound, the failure of an unknown name.
            addresses->push_back(net::IpAddress(name));
        } catch (const debug::InvalidArgumentException&) {
            throw net::NameNotFound(name, __FILE__, __LINE__);
        }
    }
    std::string lookup(const net::IpAddress& address) override
    {
        // Reverse lookups always fail.
        throw net::NameNotFound(address.toString(), __FILE__, __LINE__);
    }

    std::atomic<int> lookups{0};
};

ClientPoolConfig config(std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> servers)
{
    ClientPoolConfig settings;
    settings.name = "sorvane";
    settings.setup = {{"name", "Sorvane"}, {"version", "4.0.0"}};
    settings.connectTimeout = 10.0;
    settings.dataTimeout = 10.0;
    for (const auto& server : servers)
        settings.servers[server.first].push_back(net::HostPort("127.0.0.1", server.second));
    return settings;
}

// One blocked-address question; the answer as "blocked <reason>" or "free
// <reason>", or the class and message of the failure.
std::string ask(ClientPool& pool, const std::string& address = "10.1.2.3")
{
    BlockRequest request;
    request.address = net::IpAddress(address);
    BlockResponse response;
    // Velocitor's OutOfSync and UnexpectedId are caught by name and prefixed so they are not
    // confused with serialize::UnexpectedId; anything else is rethrown inside failureOf, which
    // turns it into class and message.
    try {
        pool.query(request, response);
    } catch (const OutOfSync& e) {
        return "OutOfSync: " + e.message();
    } catch (const UnexpectedId& e) {
        return "velocitor::UnexpectedId: " + e.message();
    } catch (const net::OperationTimedOut& e) {
        return "OperationTimedOut: " + e.message();
    } catch (...) {
        return serialize::test::failureOf([] { throw; });
    }
    return (response.blocked ? "blocked " : "free ") + response.reason;
}

TEST(PoolTest, HandshakeAndSequenceNumbers)
{
    FakeVelocitorServer server(R"({"kinds": {"102": [{"answer": {"0": true, "1": "listed"}}]}})");
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    // Connections open on first use: none before the first question, one after two questions,
    // which share it with sequences 2 and 4 after a setup at 0.
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(ask(pool), "blocked listed");
    EXPECT_EQ(ask(pool, "127.0.0.1"), "blocked listed");
    EXPECT_EQ(pool.size(), 1u);
    EXPECT_EQ(server.lines("SETUP "),
              std::vector<std::string>{
                  R"(SETUP 1 seq=0 version=1.0 name="sorvane" parameters={"name": "Sorvane", "version": "4.0.0"})"});
    EXPECT_EQ(server.lines("REQUEST "), (std::vector<std::string>{R"(REQUEST 1 kind=102 seq=2 record={"0": "10.1.2.3"})",
                                                                 R"(REQUEST 1 kind=102 seq=4 record={"0": "127.0.0.1"})"}));
    // flush drops the idle connection, so the next question handshakes again and the server counts
    // a second connection.
    pool.flush();
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_EQ(ask(pool), "blocked listed");
    EXPECT_EQ(server.connections(), 2u);
}

TEST(PoolTest, AnotherVersionIsParked)
{
    FakeVelocitorServer server("{}", "1.1");
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    // The version refusal reaches the caller as the cause behind "No server available".
    EXPECT_EQ(ask(pool), "IoException: Velocitor query failed: No server available: Protocol setup negotiation with " +
                             server.address() + " failed: Version here 1.0, there 1.1.");
    // Four attempts, one handshake: the address stays parked.
    EXPECT_EQ(server.setups(), 1u);
    // With the default of 3 retries the pool makes four attempts, and each attempt resolves the
    // address again, hence 4 lookups.
    EXPECT_EQ(resolver.lookups, 4);
}

TEST(PoolTest, SetupAnswersWithoutVersionOrOverTheLimit)
{
    FakeVelocitorServer server(R"({"setup": [{"answer": {"version": null}}]})");
    START(server);
    NumericResolver resolver;
    ClientPoolConfig settings = config({{0, server.port()}});
    // failTimeout 0 lets the next question handshake again after a failure, and retries 0 makes
    // one attempt per question, so each scenario change shows at once; the large maxPacketSize
    // leaves only the setup's own limit in force.
    settings.failTimeout = 0.0;
    settings.retries = 0;
    settings.maxPacketSize = 100000;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, settings);
    // An answer without a version reads as 0.0 and is refused like any other foreign version.
    EXPECT_EQ(ask(pool), "IoException: Velocitor query failed: No server available: Protocol setup negotiation with " +
                             server.address() + " failed: Version here 1.0, there 0.0.");
    // A setup answer of 8193 bytes is refused whatever maxPacketSize says, while one of 8192 bytes
    // is accepted, even with another name and extra parameters.
    server.setScenario(R"({"setup": [{"size": 8193}]})");
    EXPECT_EQ(ask(pool), "IoException: Velocitor query failed: No server available: Size limit exceeded: "
                         "user-defined type");
    server.setScenario(R"({"setup": [{"size": 8192, "answer": {"name": "other", "parameters": {"a": "b"}}}]})");
    EXPECT_EQ(ask(pool), "free ");
}

TEST(PoolTest, FailoverByPriority)
{
    FakeVelocitorServer first, second, backup;
    START(first);
    START(second);
    START(backup);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver,
                    config({{0, first.port()}, {0, second.port()}, {1, backup.port()}}));
    // Every connect shuffles the two servers of priority 0.
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(ask(pool), "free ");
        // Flushing after each question forces a fresh connect every round, so the 40 connects
        // spread over the two priority 0 servers and never reach the backup.
        pool.flush();
    }
    EXPECT_GT(first.connections(), 0u);
    EXPECT_GT(second.connections(), 0u);
    EXPECT_EQ(first.connections() + second.connections(), 40u);
    EXPECT_EQ(backup.connections(), 0u);
    // With both priority 0 servers stopped, the question falls through to priority 1.
    first.stop();
    second.stop();
    EXPECT_EQ(ask(pool), "free ");
    EXPECT_EQ(backup.requests(102), 1u);
}

TEST(PoolTest, NoServers)
{
    NumericResolver resolver;
    // A pool without servers fails at once, with no cause appended.
    ClientPool empty(net::DefaultSocketFactory::instance(), resolver, ClientPoolConfig());
    EXPECT_EQ(ask(empty), "IoException: Velocitor query failed: No server available");

    ClientPoolConfig settings;
    settings.servers[0].push_back(net::HostPort("velocitor.invalid", 11223));
    ClientPool unknown(net::DefaultSocketFactory::instance(), resolver, settings);
    const std::string failure = ask(unknown);
    EXPECT_EQ(failure, "IoException: Velocitor query failed: No server available: name velocitor.invalid not found");
    // The default 3 retries make four attempts, each looking the name up again.
    EXPECT_EQ(resolver.lookups, 4);

    settings.retries = 0;
    ClientPool once(net::DefaultSocketFactory::instance(), resolver, settings);
    ask(once);
    // The resolver is shared, so its count goes on from 4: one attempt without retries adds one.
    EXPECT_EQ(resolver.lookups, 5);
}

TEST(PoolTest, SilentServerTimesOutEveryAttempt)
{
    FakeVelocitorServer server(R"({"kinds": {"102": [{"silent": true}]}})");
    START(server);
    NumericResolver resolver;
    ClientPoolConfig settings = config({{0, server.port()}});
    // Each attempt waits 0.3 seconds; all four attempts time out and each handshakes anew, and
    // only the 43-character prefix of the message is fixed.
    settings.dataTimeout = 0.3;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, settings);
    const std::string failure = ask(pool);
    EXPECT_EQ(failure.compare(0, 43, "OperationTimedOut: Velocitor query failed: "), 0) << failure;
    EXPECT_EQ(server.requests(102), 4u);
    EXPECT_EQ(server.setups(), 4u);
}

TEST(PoolTest, ErrorFrameKeepsTheConnection)
{
    FakeVelocitorServer server(
        R"({"kinds": {"102": [{"error": "not today"}, {"record_error": "nor now"}, {"answer": {"1": "r"}}]}})");
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    BlockResponse response;
    // An error frame as the whole answer ends the query, and the exception keeps the answer's
    // sequence 3.
    try {
        pool.query(BlockRequest(), response);
        ADD_FAILURE() << "no exception";
    } catch (const serialize::ErrorResponse& e) {
        EXPECT_EQ(e.message(), "not today");
        EXPECT_EQ(e.sequence(), 3u);
    }
    // The second question gets an error frame in place of the record; neither error is retried,
    // both use the one connection, and the second request carries sequence 4.
    EXPECT_EQ(ask(pool), "ErrorResponse: nor now");
    EXPECT_EQ(server.requests(102), 2u);
    EXPECT_EQ(server.connections(), 1u);
    EXPECT_EQ(server.lines("REQUEST ").back(), R"(REQUEST 1 kind=102 seq=4 record={"0": "10.1.2.3"})");
}

TEST(PoolTest, ProtocolFailuresCloseTheConnectionWithoutRetry)
{
    FakeVelocitorServer server;
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    const std::string peer = server.address();
    // In the scenario each faulty answer is followed by a plain one, which serves the question
    // after it.
    const std::pair<const char*, std::string> rows[] = {
        {R"({"fatal": "go away"})", "FatalResponse: go away"},
        {R"({"sequence_offset": 2})",
         "OutOfSync: Communication to " + peer + " out-of-sync: expected sequence 3, seen 5."},
        {R"({"error": "late", "error_sequence": 9})",
         "OutOfSync: Communication to " + peer + " out-of-sync: expected sequence 3, seen 9."},
        {R"({"packet_id": 1})", "velocitor::UnexpectedId: Unexpected id from " + peer + ": expected 0x66, seen 0x1."},
    };
    std::size_t round = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        ++round;
        server.setScenario(std::string(R"({"kinds": {"102": [)") + row.first + R"(, {}]}})");
        // flush closes the previous round's connection, so each round opens one connection for the
        // failing question and another for the next one.
        pool.flush();
        EXPECT_EQ(ask(pool), row.second);
        // Round r has seen 2r - 1 requests by now, for example 3 in round 2, so the failed
        // question was not retried.
        EXPECT_EQ(server.requests(102), 2 * round - 1);
        // The connection was closed; the next question opens another.
        EXPECT_EQ(ask(pool), "free ");
        EXPECT_EQ(server.connections(), 2 * round);
    }
}

TEST(PoolTest, UndecodableAnswersAreRetried)
{
    // Three broken answers (cut short, with a request frame id, closed) each cost a connection and
    // a retry; the fourth attempt, the last that 3 retries allow, gets the answer.
    FakeVelocitorServer server(R"({"kinds": {"102": [{"cut": 3}, {"raw": "FC 4D 02 06 CC 00"}, {"close": true},
                                                      {"answer": {"0": true}}]}})");
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    EXPECT_EQ(ask(pool), "blocked ");
    EXPECT_EQ(server.requests(102), 4u);
    EXPECT_EQ(server.connections(), 4u);
}

TEST(PoolTest, ResponseLimit)
{
    FakeVelocitorServer server(R"({"kinds": {"102": [{"size": 300, "answer": {"0": true}}]}})");
    START(server);
    NumericResolver resolver;
    ClientPoolConfig settings = config({{0, server.port()}});
    settings.maxPacketSize = 300;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, settings);
    // A 300-byte record fits a 300-byte limit; at 301 bytes every one of the four attempts fails,
    // so requests reach 1 + 4 = 5.
    EXPECT_EQ(ask(pool), "blocked ");
    server.setScenario(R"({"kinds": {"102": [{"size": 301, "answer": {"0": true}}]}})");
    EXPECT_EQ(ask(pool), "SizeLimitExceeded: Velocitor query failed: Size limit exceeded: user-defined type");
    EXPECT_EQ(server.requests(102), 5u);
}

TEST(PoolTest, DeadIdleConnectionIsReplaced)
{
    FakeVelocitorServer server;
    START(server);
    NumericResolver resolver;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, config({{0, server.port()}}));
    EXPECT_EQ(ask(pool), "free ");
    // The server closes the idle connection; the next question still succeeds over a new
    // connection, and the pool again holds one.
    server.closeConnections();
    EXPECT_EQ(ask(pool), "free ");
    EXPECT_EQ(server.connections(), 2u);
    EXPECT_EQ(server.requests(102), 2u);
    EXPECT_EQ(pool.size(), 1u);
}

TEST(PoolTest, OneConnectionTakesTurns)
{
    FakeVelocitorServer server(R"({"kinds": {"102": [{"delay": 0.3}]}})");
    START(server);
    NumericResolver resolver;
    ClientPoolConfig settings = config({{0, server.port()}});
    // With one connection at most and a 0.3 second delay per answer, the second thread waits its
    // turn; both requests travel over the same connection with sequences 2 and 4.
    settings.maxPoolSize = 1;
    ClientPool pool(net::DefaultSocketFactory::instance(), resolver, settings);
    std::string answers[2];
    std::thread other([&] { answers[1] = ask(pool); });
    answers[0] = ask(pool);
    other.join();
    EXPECT_EQ(answers[0], "free ");
    EXPECT_EQ(answers[1], "free ");
    EXPECT_EQ(server.connections(), 1u);
    EXPECT_EQ(server.lines("REQUEST "),
              (std::vector<std::string>{R"(REQUEST 1 kind=102 seq=2 record={"0": "10.1.2.3"})",
                                        R"(REQUEST 1 kind=102 seq=4 record={"0": "10.1.2.3"})"}));
}

TEST(PoolTest, DefaultSettings)
{
    const ClientPoolConfig settings;
    EXPECT_EQ(settings.version.toString(), "1.0");
    EXPECT_TRUE(settings.name.empty() && settings.setup.empty() && settings.servers.empty());
    EXPECT_EQ(settings.dataTimeout.seconds(), 30.0);
    EXPECT_EQ(settings.retries, 3u);
    // 10485760 is 10 * 1024 * 1024 bytes.
    EXPECT_EQ(settings.maxPacketSize, 10485760u);
    EXPECT_EQ(settings.connectTimeout.seconds(), 10.0);
    EXPECT_EQ(settings.failTimeout.seconds(), 5.0);
    EXPECT_EQ(settings.averageTime.seconds(), 30.0);
    EXPECT_EQ(settings.initialPoolSize, 5u);
    EXPECT_EQ(settings.maxPoolSize, 0u);
}

} // namespace
} // namespace test
} // namespace velocitor
} // namespace tamrix
