// The antivirus client pool against the fake daemon: connections shared by
// concurrent scans, the options of every new connection, replacement of
// connections the daemon closed, and the retries of a failed scan.
#include "libantivirus/AntivirusEngineDead.h"
#include "libantivirus/AntivirusException.h"
#include "libantivirus/SavapiClientPool.h"
#include "libantivirus/tests/FakeSavapiDaemon.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libnet/Socket.h"
#include "libnet/SocketFactoryWrapper.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::antivirus;
using antivirus::test::FakeSavapiDaemon;
using antivirus::test::eicar;

namespace {

// The time-out of the scans that are expected to finish, long enough for a slow test machine.
const base::Timeout LONG_TIMEOUT(10.0);

// Skips the test, reporting PythonPeer's reason, when the fake daemon could not be started.
#define REQUIRE_DAEMON(daemon)                  \
    do {                                        \
        if (!(daemon).started())                \
            GTEST_SKIP() << (daemon).failure(); \
    } while (0)

// The default socket factory, counting the connections it was asked for.
class CountingSocketFactory : public net::SocketFactoryWrapper {
public:
    // Forwards to the default factory. Only the three-argument open(), which the client factory
    // calls, is counted; the using declaration keeps the other overloads visible.
    CountingSocketFactory() : net::SocketFactoryWrapper(net::DefaultSocketFactory::instance()) {}

    using net::SocketFactoryWrapper::open;
    base::SharedPtr<net::Socket> open(const net::SocketAddress& remote, const net::SocketAddress& local,
                                      const base::Timeout& connectTimeout) override
    {
        ++opened;
        return net::SocketFactoryWrapper::open(remote, local, connectTimeout);
    }
    net::ListenerFactory& listenerFactory() override { return socketFactory().listenerFactory(); }

    // Atomic because pooled connections may be opened from several scanning threads at once.
    std::atomic<int> opened{0};
};

// Default settings pointed at the fake daemon's port.
AviraSavapiConfig configFor(const FakeSavapiDaemon& daemon)
{
    AviraSavapiConfig config;
    config.address = daemon.address();
    return config;
}

// Counts the commands starting with the prefix; for example, "SCAN " counts only scan lines.
std::size_t countOf(const std::vector<std::string>& commands, const std::string& prefix)
{
    return static_cast<std::size_t>(std::count_if(commands.begin(), commands.end(), [&](const std::string& c) {
        return c.compare(0, prefix.size(), prefix) == 0;
    }));
}

struct Scan {
    SavapiClient::Alerts alerts;
    ScanTermSet termination;
};

class SavapiClientPoolTest : public ::testing::Test {
protected:
    base::SharedPtr<CountingSocketFactory> sockets{new CountingSocketFactory};
};

TEST_F(SavapiClientPoolTest, NewConnectionsGetTheOptionsOnce)
{
    AviraSavapiConfig custom;
    custom.productId = 77;
    custom.scanTimeout = base::Timeout(30.5);
    custom.detectionSet = AV_FEATURE_SET_ALLTYPES;
    custom.archiveScan = false;
    custom.archiveMaxRecursion = 5;
    custom.archiveMaxFileCount = 100;
    custom.archiveMaxSize = 1000;
    struct Row {
        const char* name;
        AviraSavapiConfig config;
        std::vector<std::string> options;
    };
    // The expected SET lines, in the factory's order. The defaults row lists the detection
    // features on by default. The custom row shows that AV_FEATURE_SET_ALLTYPES goes out as one
    // DETECT_ALLTYPES line, and that a 30.5 s scan time-out is sent as 30.
    const Row rows[] = {
        {"defaults", AviraSavapiConfig(),
         {"SET PRODUCT 4000", "SET SCAN_TIMEOUT 60", "SET DETECT_ADSPY 1", "SET DETECT_BDC 1",
          "SET DETECT_DIAL 1", "SET DETECT_HIDDENEXT 0", "SET DETECT_PHISH 1", "SET DETECT_APPL 1",
          "SET DETECT_GAME 0", "SET DETECT_JOKE 0", "SET DETECT_PCK 1", "SET DETECT_SPR 1", "SET ARCHIVE_SCAN 1",
          "SET ARCHIVE_MAX_REC 0", "SET ARCHIVE_MAX_COUNT 0", "SET ARCHIVE_MAX_SIZE 0"}},
        {"custom", custom,
         {"SET PRODUCT 77", "SET SCAN_TIMEOUT 30", "SET DETECT_ALLTYPES 1", "SET ARCHIVE_SCAN 0",
          "SET ARCHIVE_MAX_REC 5", "SET ARCHIVE_MAX_COUNT 100", "SET ARCHIVE_MAX_SIZE 1000"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own daemon, so its command log starts empty.
        FakeSavapiDaemon daemon;
        REQUIRE_DAEMON(daemon);
        const std::string infected = daemon.dir().write("infected", eicar());
        AviraSavapiConfig config = row.config;
        config.address = daemon.address();
        SavapiClientPool pool(sockets, config);
        // The constructor opens nothing; the first scan creates the connection.
        EXPECT_EQ(0u, pool.connections());

        Scan scan;
        // The EICAR file gives one alert, filed under the scanned path itself.
        EXPECT_EQ(1u, pool.scanFile(io::Path(infected), scan.alerts, scan.termination, LONG_TIMEOUT));
        EXPECT_EQ((SavapiClient::Alerts{{infected, "Eicar-Test-Signature"}}), scan.alerts);
        // The second scan reuses the same connection. The missing file ends with PROC_ERROR alone
        // and no alert.
        EXPECT_EQ(0u, pool.scanFile(io::Path(infected + ".missing"), scan.alerts, scan.termination, LONG_TIMEOUT));
        EXPECT_EQ(ScanTermSet(PROC_ERROR), scan.termination);

        std::vector<std::string> expected = row.options;
        expected.push_back("SCAN " + infected);
        expected.push_back("SCAN " + infected + ".missing");
        // The options appear once, followed by both scans, proving that a reused connection is not
        // configured again.
        EXPECT_EQ(expected, daemon.commands());
        EXPECT_EQ(1, daemon.connections());
        EXPECT_EQ(1u, pool.connections());
        EXPECT_EQ(0u, pool.requests());
    }
}

TEST_F(SavapiClientPoolTest, ConcurrentScansShareOneConnectionOfAFreshPool)
{
    // Each scan answer is delayed 0.2 s, so the three threads' scans overlap.
    FakeSavapiDaemon daemon(R"j({"scan": [{"delay": 0.2}, "200 OK"]})j");
    REQUIRE_DAEMON(daemon);
    SavapiClientPool pool(sockets, configFor(daemon));
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        threads.emplace_back([&] {
            Scan scan;
            if (pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, LONG_TIMEOUT) == 0 &&
                scan.termination == ScanTermSet(OK))
                ++done;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(3, done.load());
    // The pool's average starts at DEFAULT_START_AVERAGE 1, so the fresh pool keeps one
    // connection. The other threads wait for it, and all three scans run on connection 1.
    EXPECT_EQ(1, daemon.connections());
    EXPECT_EQ(3u, countOf(daemon.commands(1), "SCAN "));
    EXPECT_EQ(1u, pool.connections());
    EXPECT_EQ(0u, pool.requests());
}

TEST_F(SavapiClientPoolTest, MaximumPoolSize)
{
    // No daemon is needed here, since changing limits opens nothing.
    SavapiClientPool pool(sockets, AviraSavapiConfig());
    EXPECT_EQ(3u, pool.maxPoolSize());
    pool.setMaxPoolSize(0);
    // 0 removes the upper limit, which reads back as the largest 32-bit value.
    EXPECT_EQ(4294967295u, pool.maxPoolSize());
    pool.setMaxPoolSize(1);
    EXPECT_EQ(1u, pool.maxPoolSize());
    EXPECT_EQ(0, sockets->opened.load());
}

TEST_F(SavapiClientPoolTest, IdleConnectionClosedByTheDaemonIsReplaced)
{
    // The daemon closes the connection after answering the first scan, and later scans get "200
    // OK".
    FakeSavapiDaemon daemon(R"j({"scans": [["200 OK", {"close": true}]], "scan": ["200 OK"]})j");
    REQUIRE_DAEMON(daemon);
    SavapiClientPool pool(sockets, configFor(daemon));
    Scan scan;
    EXPECT_EQ(0u, pool.scanFile(io::Path("/tmp/first"), scan.alerts, scan.termination, LONG_TIMEOUT));
    // Waits so that the idle connection is already closed when the next scan takes it from the
    // pool.
    ASSERT_TRUE(daemon.waitFor(1, "+CLOSED"));

    EXPECT_EQ(0u, pool.scanFile(io::Path("/tmp/second"), scan.alerts, scan.termination, LONG_TIMEOUT));
    EXPECT_EQ(ScanTermSet(OK), scan.termination);
    // The closed idle connection does not fail the second scan; a second connection is opened
    // instead.
    EXPECT_EQ(2, daemon.connections());
    const std::vector<std::string> second = daemon.commands(2);
    // Sixteen default option lines plus the scan, since the new connection is configured from
    // scratch.
    ASSERT_EQ(17u, second.size());
    EXPECT_EQ("SET PRODUCT 4000", second.front());
    EXPECT_EQ("SCAN /tmp/second", second.back());
    EXPECT_EQ(1u, pool.connections());
}

TEST_F(SavapiClientPoolTest, DaemonNotRunning)
{
    FakeSavapiDaemon daemon;
    REQUIRE_DAEMON(daemon);
    SavapiClientPool pool(sockets, configFor(daemon));
    // The port now refuses connections, so every attempt fails at connect.
    daemon.stop();
    Scan scan;
    try {
        pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, LONG_TIMEOUT);
        ADD_FAILURE() << "the scan succeeded";
    } catch (const io::IoException& e) {
        EXPECT_EQ(0u, e.message().find("SAVAPI server query failed: connect: ")) << e.message();
    }
    // Eleven sockets: the first attempt plus the default number of retries, each attempt opening
    // one.
    EXPECT_EQ(11, sockets->opened.load());
    // No failed connection stays in the pool, and no request is left counted.
    EXPECT_EQ(0u, pool.connections());
    EXPECT_EQ(0u, pool.requests());
}

TEST_F(SavapiClientPoolTest, FailedAttemptsAreRetriedOnNewConnections)
{
    struct Row {
        const char* name;
        const char* script;
        std::uint32_t retries;
        double timeout;
        int connections;
        int scans;
    };
    // connections equals retries + 1, one per attempt. scans is 0 in the refused-option row,
    // because the SET PRODUCT error reply fails create() before any SCAN is sent.
    const Row rows[] = {
        {"error reply every time", R"j({"scan": ["350 scan failed"]})j", 10, 10.0, 11, 11},
        {"no retry", R"j({"scan": ["350 scan failed"]})j", 0, 10.0, 1, 1},
        {"silent daemon", R"j({"scan": [{"silent": true}]})j", 1, 0.3, 2, 2},
        {"refused option", R"j({"replies": {"SET PRODUCT 4000": ["350 PRODUCT:refused"]}})j", 2, 10.0, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeSavapiDaemon daemon(row.script);
        REQUIRE_DAEMON(daemon);
        AviraSavapiConfig config = configFor(daemon);
        config.retries = row.retries;
        SavapiClientPool pool(sockets, config);
        Scan scan;
        // Only the silent-daemon row has a time-out below one second. An unanswered scan ends in
        // AntivirusEngineDead, while the error-reply rows end in AntivirusException.
        if (row.timeout < 1.0) {
            EXPECT_THROW(pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, row.timeout),
                         AntivirusEngineDead);
        } else {
            EXPECT_THROW(pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, row.timeout),
                         AntivirusException);
        }
        EXPECT_EQ(row.connections, daemon.connections());
        for (int n = 1; n <= row.connections; ++n)
            EXPECT_EQ(row.scans ? 1u : 0u, countOf(daemon.commands(n), "SCAN "));
        // Every connection of a failed attempt was closed.
        EXPECT_EQ(0u, pool.connections());
    }
}

TEST_F(SavapiClientPoolTest, ErrorReplyTextReachesTheCaller)
{
    FakeSavapiDaemon daemon(R"j({"scan": ["350 scan failed"]})j");
    REQUIRE_DAEMON(daemon);
    AviraSavapiConfig config = configFor(daemon);
    // Two attempts both get the error reply. The caller sees the second exception unchanged, with
    // an empty keyword inside "getResponse()".
    config.retries = 1;
    SavapiClientPool pool(sockets, config);
    Scan scan;
    try {
        pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, LONG_TIMEOUT);
        ADD_FAILURE() << "the scan succeeded";
    } catch (const AntivirusException& e) {
        EXPECT_EQ("getResponse() error: 350 scan failed", e.message());
    }
}

TEST_F(SavapiClientPoolTest, FailedGreetingFailsOnlyThatAttempt)
{
    // The first connection gets a greeting the client rejects, so that attempt fails before any
    // command. The retry's connection is greeted normally.
    FakeSavapiDaemon daemon(R"j({"greetings": [["200 SAVAPI:busy"]]})j");
    REQUIRE_DAEMON(daemon);
    SavapiClientPool pool(sockets, configFor(daemon));
    Scan scan;
    EXPECT_EQ(0u, pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, LONG_TIMEOUT));
    EXPECT_EQ(2, daemon.connections());
    // No option was sent on the rejected connection.
    EXPECT_TRUE(daemon.commands(1).empty());
    EXPECT_EQ("SCAN /tmp/part", daemon.commands(2).back());
}

TEST_F(SavapiClientPoolTest, CallerSeesOnlyTheLastAttempt)
{
    // The first attempt reads an alert and then loses its connection, and the retried scan comes
    // back clean.
    FakeSavapiDaemon daemon(R"j({"scans": [["310 a <<< Virus.A", {"close": true}]], "scan": ["200 OK"]})j");
    REQUIRE_DAEMON(daemon);
    SavapiClientPool pool(sockets, configFor(daemon));
    Scan scan;
    EXPECT_EQ(0u, pool.scanFile(io::Path("/tmp/part"), scan.alerts, scan.termination, LONG_TIMEOUT));
    // The first attempt's alert was cleared when the retry began.
    EXPECT_TRUE(scan.alerts.empty());
    EXPECT_EQ(ScanTermSet(OK), scan.termination);
    EXPECT_EQ(2, daemon.connections());
}

} // namespace
