/*
 * Tests the threaded server, which runs each connection's protocol on a thread of its own.
 * ProbeFactory wraps every line echo protocol in a Probe that records its thread id, counts the
 * protocols running now and counts those destroyed. The fixture starts the server with a given
 * connection limit and runs its loop on a runner thread. It notes that thread's id, so the tests
 * can check that no connection runs on it. TearDown shuts the server down, joins the runner and
 * only then destroys the server.
 */
#include "libserver/ThreadedServer.h"

#include "LineEcho.h"

#include "libbase/Timestamp.h"
#include "libnet/IpAddress.h"
#include "libnet/OperationTimedOut.h"
#include "libserver/ServerConfig.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>

namespace tamrix {
namespace server {
namespace {

// What the protocols saw: the threads they ran on, how many run now, how
// many have been released.
struct Probes {
    // Guards the thread set, which protocols on several threads fill.
    thread::Mutex mutex;
    std::set<uint64_t> threads;
    std::atomic<int> running{0};
    std::atomic<int> released{0};
};

// A line echo that records its thread and its release.
class Probe : public Protocol {
public:
    Probe(base::SharedPtr<Protocol> echo, Probes& probes) : Protocol(echo->socket()), m_echo(echo), m_probes(probes) {}
    // Counted on destruction, so released shows when the server has let the protocol go.
    ~Probe() override { ++m_probes.released; }

    void run() override
    {
        {
            std::lock_guard<thread::Mutex> guard(m_probes.mutex);
            m_probes.threads.insert(thread::Thread::id());
        }
        ++m_probes.running;
        // A failing echo still leaves running exact before its exception goes on to the server.
        try {
            m_echo->run();
        } catch (...) {
            --m_probes.running;
            throw;
        }
        --m_probes.running;
    }
    void shutdown() override { m_echo->shutdown(); }

private:
    base::SharedPtr<Protocol> m_echo;
    Probes& m_probes;
};

class ProbeFactory : public ProtocolFactory {
public:
    base::SharedPtr<Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        return base::SharedPtr<Protocol>(new Probe(m_echo.create(socket), probes));
    }

    int created() const { return m_echo.created; }

    Probes probes;

private:
    test::LineEchoFactory m_echo;
};

class ThreadedServerTest : public ::testing::Test {
protected:
    void start(uint32_t limit)
    {
        ServerConfig config;
        config.maxConnections = limit;
        m_server.reset(new ThreadedServer(config, m_factory));
        m_address = m_server->listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0));
        // Records the thread that runs the accept loop, to compare with the protocols' threads.
        m_runner = thread::Thread::create(base::SharedPtr<base::Task>(new test::FunctionTask([this] {
            m_loopThread = thread::Thread::id();
            m_server->run();
            m_ended = true;
        })));
    }

    void TearDown() override
    {
        // Nothing to stop when the test never called start().
        if (!m_server)
            return;
        // The runner is joined before the server is destroyed, since its run() still uses the
        // server.
        m_server->shutdown(SHUTDOWN_ALL);
        m_runner.reset();
        m_server.reset();
    }

    // Polls the condition for up to five seconds.
    static bool eventually(const std::function<bool()>& condition)
    {
        const base::Timestamp deadline = base::Timestamp::now() + base::Timeout(5.0);
        while (!condition()) {
            if (base::Timestamp::now() > deadline)
                return false;
            thread::Thread::sleep(0.01);
        }
        return true;
    }

    ProbeFactory m_factory;
    std::unique_ptr<ThreadedServer> m_server;
    net::SocketAddress m_address;
    std::atomic<uint64_t> m_loopThread{0};
    std::atomic<bool> m_ended{false};
    base::SharedPtr<thread::Thread> m_runner;
};

TEST_F(ThreadedServerTest, ServesConcurrentConnectionsEachOnItsOwnThreadAndReapsThem)
{
    start(0);
    {
        // All three stay open: each blocks its own thread in a read.
        test::Client a(m_address), b(m_address), c(m_address);
        EXPECT_EQ("one", a.ask("one"));
        EXPECT_EQ("two", b.ask("two"));
        EXPECT_EQ("three", c.ask("three"));
        EXPECT_EQ("again", a.ask("again"));
        EXPECT_EQ(3, m_factory.probes.running);
        EXPECT_EQ(3u, m_server->connections());
        std::lock_guard<thread::Mutex> guard(m_factory.probes.mutex);
        EXPECT_EQ(3u, m_factory.probes.threads.size());
        // No connection runs on the accept loop's thread.
        EXPECT_EQ(0u, m_factory.probes.threads.count(m_loopThread));
        // a and b end by quitting, and c when the block closes it; all three threads should then
        // be reaped.
        a.say("quit");
        b.say("quit");
    }
    // Ended tasks are reaped (their threads joined) and released.
    EXPECT_TRUE(eventually([&] { return m_server->connections() == 0 && m_factory.probes.released == 3; }));
    EXPECT_EQ(0, m_server->errors());
    // Connections ending does not end run().
    EXPECT_FALSE(m_ended);
}

TEST_F(ThreadedServerTest, ConnectionLimitHoldsFurtherConnectionsBack)
{
    start(2);
    test::Client a(m_address), b(m_address);
    EXPECT_EQ("a", a.ask("a"));
    EXPECT_EQ("b", b.ask("b"));
    // Connected by the kernel, but not served while two run.
    test::Client c(m_address);
    c.say("c");
    EXPECT_THROW(c.hear(0.5), net::OperationTimedOut);
    // The third connection has not even reached the factory yet.
    EXPECT_EQ(2, m_factory.created());
    EXPECT_EQ(2u, m_server->connections());

    a.say("quit");
    // The quit frees a slot, so c is accepted and its buffered line echoed.
    EXPECT_EQ("c", c.hear());
    EXPECT_EQ(3, m_factory.created());
    EXPECT_EQ(2u, m_server->connections());
}

TEST_F(ThreadedServerTest, FailedProtocolCountsAsAnErrorAndShutdownEndsRun)
{
    start(0);
    test::Client a(m_address), b(m_address);
    EXPECT_EQ("a", a.ask("a"));
    b.say("fail");
    int errors = 0;
    EXPECT_TRUE(eventually([&] {
        // Each read of errors() seems to give only the new errors, so the reads are summed.
        errors += m_server->errors();
        return errors == 1 && m_server->connections() == 1;
    }));

    m_server->shutdown(SHUTDOWN_ALL);
    EXPECT_TRUE(eventually([&] { return m_ended.load(); }));
    EXPECT_TRUE(a.closedByServer(1.0));
    // After shutdown both protocols were destroyed: the failed one, and a's, ended by the
    // shutdown.
    EXPECT_EQ(2, m_factory.probes.released);
}

} // namespace
} // namespace server
} // namespace tamrix
