// The availability check of the classification-database servers against
// fake servers on 127.0.0.1, directly and through microsocks, with and
// without credentials; the printed lines are taken from standard output.
#include "libutil/SvdbCheck.h"

#include "libbase/Timeout.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdebug/tests/MessageOf.h"
#include "libio/OutputStream.h"
#include "libio/posix/StandardStreams.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libsvproto/SvdbClientConfig.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace tamrix;
using namespace tamrix::util;
using tamrix::svproto::test::FakeSvdbServer;
using tamrix::svproto::test::TestKeys;

namespace {

// The macro expands to an if statement whose body GTEST_SKIP() returns from the test, giving the
// fake server's failure text as the reason.
#define START(server)                                  \
    if (!(server).started())                           \
    GTEST_SKIP() << (server).failure()

// Tests that need this binary check that it can be executed and skip the test if not.
const char* const MICROSOCKS = "/usr/bin/microsocks";

// What a refused connection is reported with.
const std::string REFUSED = "Failed: Svdb server query failed: No server available: connect: Connection refused";

std::string line(std::uint16_t port, std::uint32_t priority, const std::string& result)
{
    return "127.0.0.1:" + std::to_string(port) + " prio " + std::to_string(priority) + "\t" + result + "\n";
}

// Runs the call with standard output going to the file; returns what it
// printed.
std::string captured(const std::string& file, const std::function<void()>& call)
{
    // Both C stdio and the library's stdout stream are flushed first, so that text buffered before
    // the redirect does not end up in the file.
    std::fflush(stdout);
    io::g_stdout.flush();
    // A duplicate of descriptor 1 is kept so standard output can be put back afterwards.
    const int saved = ::dup(1);
    // The file is truncated, so each capture holds only this call's output.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 1);
    ::close(fd);
    // On an exception, descriptor 1 is restored before the exception is rethrown, so later test
    // output goes to the real standard output.
    try {
        call();
    } catch (...) {
        // The library's stream is flushed while descriptor 1 still points at the file, so its
        // buffered text reaches the file.
        io::g_stdout.flush();
        ::dup2(saved, 1);
        ::close(saved);
        throw;
    }
    io::g_stdout.flush();
    ::dup2(saved, 1);
    ::close(saved);
    // After the restore the whole file is read back in 512-byte chunks.
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::string text;
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text.append(buffer, n);
    std::fclose(in);
    return text;
}

// microsocks on 127.0.0.1 at a free port, for one test.
class Socks {
public:
    // Takes its port from closedPort(); if the binary cannot be executed, no child is started and
    // ready() stays false.
    explicit Socks(const std::vector<std::string>& credentials = {}) : m_port(svproto::test::closedPort())
    {
        if (::access(MICROSOCKS, X_OK) != 0)
            return;
        std::vector<std::string> argv{MICROSOCKS, "-i", "127.0.0.1", "-p", std::to_string(m_port)};
        argv.insert(argv.end(), credentials.begin(), credentials.end());
        m_child.reset(new tamrix::test::ChildProcess(argv));
        // Tries to connect for at most 20 seconds, waiting 20 ms after each failure; the first
        // connection that succeeds marks the proxy ready.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            try {
                net::DefaultSocketFactory::instance().open(address(), net::SocketAddress::ANY, base::Timeout(5.0));
                m_ready = true;
                return;
            } catch (const debug::Exception&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
    }

    bool ready() const { return m_ready; }
    net::SocketAddress address() const { return net::SocketAddress(net::IpAddress::LOCALHOST, m_port); }

private:
    std::uint16_t m_port;
    // The child process is owned by this object.
    std::unique_ptr<tamrix::test::ChildProcess> m_child;
    bool m_ready = false;
};

class SvdbCheckTest : public ::testing::Test {
protected:
    // The test is skipped when the test keys are not available; otherwise identity takes their
    // client configuration.
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
        identity = TestKeys::instance().clientConfig();
    }

    SvdbCheck::Servers servers(std::initializer_list<std::pair<std::uint32_t, std::uint16_t>> list)
    {
        SvdbCheck::Servers map;
        for (const auto& entry : list)
            map[entry.first].push_back(net::HostPort("127.0.0.1", entry.second));
        return map;
    }

    svproto::SvdbClientConfig identity;
    // Capture files for standard output are created under this directory.
    base::test::TempDir dir{"tamrix-svdb-check"};
};

TEST_F(SvdbCheckTest, OneServerDownOneUp)
{
    FakeSvdbServer down;
    START(down);
    // Once stopped, the server's port refuses connections, which gives the REFUSED line.
    down.stop();
    // The last server to be tried notes how much had been printed by then.
    FakeSvdbServer up({"--watch", dir.path("out")});
    START(up);
    // The up server is listed first, at priority 1, and the down server at priority 0; both the
    // printout and the results put priority 0 first.
    const SvdbCheck::Servers map = servers({{1, up.port()}, {0, down.port()}});

    bool all = true;
    const std::string printed = captured(dir.path("out"), [&] {
        // No proxy and empty credentials; it returns false because one server failed.
        all = SvdbCheck::checkAndPrint(map, identity, SvdbCheck::NO_PROXY, "", "");
    });
    EXPECT_FALSE(all);
    EXPECT_EQ(printed, line(down.port(), 0, REFUSED) + line(up.port(), 1, "OK"));
    EXPECT_EQ(up.lines("WATCH "), std::vector<std::string>{"WATCH 0"}) << "nothing printed before the last try";

    SvdbCheck::Results results;
    // check() fills the results without printing; a failure's cause lacks the "Failed: " prefix
    // that the printed line adds.
    EXPECT_FALSE(SvdbCheck::check(map, identity, results, SvdbCheck::NO_PROXY, "", ""));
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results.front().server().port(), down.port());
    EXPECT_EQ(results.front().priority(), 0u);
    EXPECT_FALSE(results.front().isOk());
    EXPECT_EQ("Failed: " + results.front().cause(), REFUSED);
    EXPECT_EQ(results.back().priority(), 1u);
    EXPECT_TRUE(results.back().isOk());
    EXPECT_EQ(results.back().cause(), "");

    // The printing member prints as it goes, in the same form.
    SvdbCheck check(map, identity);
    // The member check() uses the servers and identity given to the constructor.
    EXPECT_EQ(captured(dir.path("out2"), [&] { EXPECT_FALSE(check.check()); }),
              line(down.port(), 0, REFUSED) + line(up.port(), 1, "OK"));
    // Checking a single server returns whether that server is reachable.
    EXPECT_TRUE(check.check(net::HostPort("127.0.0.1", up.port())));
}

TEST_F(SvdbCheckTest, PrioritiesAndListOrder)
{
    FakeSvdbServer a;
    FakeSvdbServer b;
    START(a);
    START(b);
    SvdbCheck::Servers map;
    // At priority 1, b is listed before a; a is also listed at priority 0.
    map[1].push_back(net::HostPort("127.0.0.1", b.port()));
    map[1].push_back(net::HostPort("127.0.0.1", a.port()));
    map[0].push_back(net::HostPort("127.0.0.1", a.port()));
    SvdbCheck::Results results;
    // A server listed under two priorities is checked under each, giving three results.
    EXPECT_TRUE(SvdbCheck::check(map, identity, results, SvdbCheck::NO_PROXY, "", ""));
    ASSERT_EQ(results.size(), 3u);
    auto it = results.begin();
    EXPECT_EQ(it->priority(), 0u);
    // Within one priority the list order is kept: b, then a.
    EXPECT_EQ((++it)->server().port(), b.port());
    EXPECT_EQ((++it)->server().port(), a.port());
    EXPECT_EQ(it->priority(), 1u);
}

TEST_F(SvdbCheckTest, ThroughASocksProxy)
{
    if (::access(MICROSOCKS, X_OK) != 0)
        GTEST_SKIP() << MICROSOCKS << " is missing";
    FakeSvdbServer server;
    START(server);
    const SvdbCheck::Servers map = servers({{0, server.port()}});
    SvdbCheck::Results results;
    {
        Socks socks;
        ASSERT_TRUE(socks.ready());
        // A password without a user name: no authentication.
        EXPECT_TRUE(SvdbCheck::check(map, identity, results, socks.address(), "", "ignored"));
    }
    {
        Socks socks({"-u", "alice", "-P", "secret"});
        ASSERT_TRUE(socks.ready());
        EXPECT_TRUE(SvdbCheck::check(map, identity, results, socks.address(), "alice", "secret"));
        // A wrong password, or no credentials at all, fails against the authenticating proxy.
        EXPECT_FALSE(SvdbCheck::check(map, identity, results, socks.address(), "alice", "wrong"));
        EXPECT_FALSE(SvdbCheck::check(map, identity, results, socks.address(), "", ""));
    }
    // A proxy that is not there: the server is not reached directly.
    EXPECT_FALSE(SvdbCheck::check(map, identity, results,
                                  net::SocketAddress(net::IpAddress::LOCALHOST, svproto::test::closedPort()), "",
                                  ""));
    // Only the two successful checks reached the server; neither the refused authentication nor
    // the missing proxy made the check connect to it directly.
    EXPECT_EQ(server.lines("CONNECT ").size(), 2u);

    // Credentials the SOCKS5 client refuses are raised, not a failed server.
    SvdbCheck check(map, identity);
    check.setSocksProxy(net::SocketAddress(net::IpAddress::LOCALHOST, 1));
    // SOCKS5 user-name authentication carries the name's length in one byte, so a 256-character
    // name cannot be sent; the test expects the check to throw instead of reporting a failed
    // server.
    check.setSocksCredentials(std::string(256, 'u'), "p");
    EXPECT_EQ(debug::test::messageOf([&] { check.check(net::HostPort("127.0.0.1", server.port())); }),
              "Invalid SOCKS5 credentials");
}

TEST_F(SvdbCheckTest, AnEmptyServerList)
{
    const SvdbCheck::Servers none;
    SvdbCheck::Results results;
    // With no servers, check() throws instead of returning false.
    EXPECT_EQ(debug::test::messageOf([&] {
                  SvdbCheck::check(none, identity, results, SvdbCheck::NO_PROXY, "", "");
              }),
              "No servers have been specified");
    std::string message;
    // checkAndPrint throws the same message and prints nothing.
    EXPECT_EQ(captured(dir.path("out"),
                       [&] {
                           message = debug::test::messageOf([&] {
                               SvdbCheck::checkAndPrint(none, identity, SvdbCheck::NO_PROXY, "", "");
                           });
                       }),
              "");
    EXPECT_EQ(message, "No servers have been specified");
    // The member walk over nothing is true.
    SvdbCheck check(none, identity);
    // The member walk over an empty list returns true and adds no results.
    EXPECT_TRUE(check.checkAvailability(results));
    EXPECT_TRUE(results.empty());
}

} // namespace
