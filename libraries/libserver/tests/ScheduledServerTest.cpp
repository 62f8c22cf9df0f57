/*
 * Tests the scheduled server end to end over loopback, with real client sockets. Each server runs
 * on its own thread through Running, and the clients speak the line echo of LineEcho.h. The tests
 * check echo over IPv4 and IPv6 and a thousand clients served by one loop. They check that one
 * connection waiting on a worker does not stall the others, and how the connection limit behaves:
 * clients are held in the backlog, or refused with "busy" when the config asks. They also cover
 * running out of descriptors, shutdown, handing listeners over to a successor, and the order in
 * which socket decorators wrap.
 */
#include "libserver/ScheduledServer.h"

#include "LineEcho.h"

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libio/IoException.h"
#include "libnet/Apply.h"
#include "libnet/IpAddress.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketWrapper.h"
#include "libserver/ServerConfig.h"
#include "libthread/JobQueueWorker.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace server {
namespace {

using test::Client;
using test::FiberJobQueue;
using test::LineEchoFactory;

// Port zero lets the system pick a free port; listen() returns the address actually bound, so the
// tests connect to what it returns.
const net::SocketAddress LOOPBACK(net::IpAddress("127.0.0.1"), 0);
const net::SocketAddress LOOPBACK_V6(net::IpAddress("::1"), 0);

// Waits up to fifteen seconds for a condition that other threads bring about.
bool eventually(const std::function<bool()>& condition)
{
    // 1500 tries, 0.01 s apart, come to about fifteen seconds; the condition is checked once more
    // after the last sleep.
    for (int i = 0; i < 1500; ++i) {
        if (condition())
            return true;
        thread::Thread::sleep(0.01);
    }
    return condition();
}

// Takes the largest number among the entries of /proc/self/fd, the list of open descriptors; names
// like "." parse as 0, and the result is never below 2.
int highestDescriptor()
{
    int highest = 2;
    if (DIR* fds = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(fds))
            highest = std::max(highest, std::atoi(entry->d_name));
        ::closedir(fds);
    }
    return highest;
}

// A server running on a thread of its own until it is stopped and joined.
class Running {
public:
    // The thread starts the server's run() at once, so listen() must have been called before.
    explicit Running(Server& server) : m_server(server), m_thread(thread::Thread::create(server)) {}
    ~Running()
    {
        // A test that ends early, or fails, still stops and joins its server here.
        if (!m_thread.empty())
            stop(SHUTDOWN_ALL);
    }

    // Stops the server and waits for its run() to return.
    void stop(ShutdownMode mode)
    {
        m_server.shutdown(mode);
        join();
    }
    // Dropping the thread waits for it to end, which is how stop() waits for run() to return.
    void join() { m_thread.reset(); }
    // Valid only before join(), which empties m_thread.
    bool ended() const { return !m_thread->isAlive(); }

private:
    Server& m_server;
    base::SharedPtr<thread::Thread> m_thread;
};

TEST(ScheduledServerTest, EchoesOverIpv4AndIpv6AndCountsFailedProtocols)
{
    LineEchoFactory factory;
    ScheduledServer server(ServerConfig(), factory);
    const net::SocketAddress v4 = server.listen(LOOPBACK);
    const net::SocketAddress v6 = server.listen(LOOPBACK_V6);
    EXPECT_NE(0, v4.port());
    EXPECT_NE(0, v6.port());
    Running running(server);
    {
        Client a(v4), b(v6);
        EXPECT_EQ("one", a.ask("one"));
        EXPECT_EQ("two", b.ask("two"));
        EXPECT_TRUE(eventually([&] { return server.connections() == 2; }));
        a.say("fail");
        EXPECT_TRUE(a.closedByServer(2.0));
        EXPECT_TRUE(eventually([&] { return server.connections() == 1; }));
    }
    EXPECT_TRUE(eventually([&] { return server.connections() == 0; }));
    // errors() is expected to give the count since the last read, so the second read gives zero.
    EXPECT_EQ(1, server.errors());
    EXPECT_EQ(0, server.errors());
    running.stop(SHUTDOWN_LISTENERS);
    // Both servers' setup and cleanup of the factory ran once, around the whole run.
    EXPECT_EQ(1, factory.inits);
    EXPECT_EQ(1, factory.cleanups);
}

TEST(ScheduledServerTest, ServesAThousandSimultaneousClientsOnOneThread)
{
    const int clients = 1000;
    rlimit limit;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    // Each client and its accepted socket both live in this process, so about two descriptors per
    // client are needed, plus headroom.
    if (limit.rlim_cur < 2 * clients + 100) {
        // The soft limit can be raised at most to the hard limit; 4096 is enough here.
        limit.rlim_cur = limit.rlim_max < 4096 ? limit.rlim_max : 4096;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < 2 * clients + 100)
        GTEST_SKIP() << "too few descriptors";

    LineEchoFactory factory(nullptr, 1.0);
    ScheduledServer server(ServerConfig(), factory);
    const net::SocketAddress address = server.listen(LOOPBACK, 1024);
    Running running(server);
    std::vector<std::unique_ptr<Client>> connected;
    for (int i = 0; i < clients; ++i)
        connected.emplace_back(new Client(address));
    EXPECT_TRUE(eventually([&] { return server.connections() == static_cast<unsigned int>(clients); }));
    for (int i = 0; i < clients; ++i)
        connected[i]->say("hello " + std::to_string(i));
    // Each reply is matched against its own client's message, so crossed or lost replies lower the
    // count.
    int right = 0;
    for (int i = 0; i < clients; ++i)
        right += connected[i]->hear() == "hello " + std::to_string(i);
    EXPECT_EQ(clients, right);
    connected.clear();
    EXPECT_TRUE(eventually([&] { return server.connections() == 0; }));
    running.stop(SHUTDOWN_ALL);
    EXPECT_EQ(0, server.errors());
}

// Doubles its jobs once the test opens the gate.
class GatedDoubler : public thread::JobQueueWorker<FiberJobQueue> {
public:
    // The queue belongs to the test, and the worker only borrows it.
    explicit GatedDoubler(FiberJobQueue& queue) : thread::JobQueueWorker<FiberJobQueue>(base::fake_shared(queue)) {}
    int process(const int& job) override
    {
        // Holds the job until the test opens the gate, so the connection that posted it stays
        // parked meanwhile.
        while (!open)
            thread::Thread::sleep(0.001);
        return 2 * job;
    }
    std::atomic<bool> open{false};
};

TEST(ScheduledServerTest, ConnectionWaitingForAWorkerLetsTheOthersGoOn)
{
    FiberJobQueue queue;
    GatedDoubler worker(queue);
    base::SharedPtr<thread::Thread> workerThread = thread::Thread::create(worker);
    LineEchoFactory factory(&queue);
    ScheduledServer server(ServerConfig(), factory);
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);

    Client waiting(address), other(address);
    EXPECT_EQ("warm", other.ask("warm"));
    waiting.say("job:21");
    // Gives the server time to post the job and the worker time to take it.
    thread::Thread::sleep(0.05);
    // The worker holds the job: only a parked poster lets this through.
    EXPECT_EQ("ping", other.ask("ping"));
    // The waiting client gets no answer while the gate is shut.
    EXPECT_THROW(waiting.hear(0.05), net::OperationTimedOut);
    worker.open = true;
    EXPECT_EQ("42", waiting.hear());

    running.stop(SHUTDOWN_ALL);
    // Cancelling both sides of the queue ends the worker's wait, so dropping its thread below can
    // join it.
    queue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
    workerThread.reset();
}

TEST(ScheduledServerTest, ConnectionLimitKeepsNewClientsInTheBacklog)
{
    ServerConfig config;
    config.maxConnections = 2;
    LineEchoFactory factory;
    ScheduledServer server(config, factory);
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);

    std::unique_ptr<Client> first(new Client(address));
    Client second(address);
    EXPECT_EQ("1", first->ask("1"));
    EXPECT_EQ("2", second.ask("2"));
    Client third(address); // connected by the kernel, not yet accepted
    third.say("3");
    // The third client's line stays unanswered while two connections are served.
    EXPECT_THROW(third.hear(0.3), net::OperationTimedOut);
    EXPECT_EQ(2u, server.connections());
    // Closing one connection frees a slot; the loop then accepts the third client and echoes the
    // line it had already sent.
    first.reset();
    EXPECT_EQ("3", third.hear());
    EXPECT_EQ(2u, server.connections());
}

TEST(ScheduledServerTest, ClientOverTheLimitIsRefusedAtOnceWhenAsked)
{
    ServerConfig config;
    config.maxConnections = 2;
    config.refuseOverLimit = true;
    LineEchoFactory factory;
    ScheduledServer server(config, factory);
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);

    std::unique_ptr<Client> first(new Client(address));
    Client second(address);
    EXPECT_EQ("1", first->ask("1"));
    EXPECT_EQ("2", second.ask("2"));
    Client third(address);
    EXPECT_EQ("busy", third.hear());
    EXPECT_TRUE(third.closedByServer(5.0));
    EXPECT_EQ(1, factory.refused);
    EXPECT_EQ(2u, server.connections());

    first.reset();
    // Waits until the server has seen the close, or the fourth client could still be refused.
    EXPECT_TRUE(eventually([&] { return server.connections() == 1; }));
    Client fourth(address);
    EXPECT_EQ("4", fourth.ask("4"));
    EXPECT_EQ(1, factory.refused);
    EXPECT_EQ(0, server.errors());
}

// A reconfigured service replaces its server while the old one drains: the
// connections still running there count against the limit.
TEST(ScheduledServerTest, LimitCountsTheConnectionsOfTheServerTakenOver)
{
    ServerConfig config;
    config.maxConnections = 2;
    config.refuseOverLimit = true;
    LineEchoFactory oldFactory, newFactory;
    ScheduledServer old(config, oldFactory);
    const net::SocketAddress address = old.listen(LOOPBACK);
    Running oldRunning(old);
    std::unique_ptr<Client> first(new Client(address));
    Client second(address);
    EXPECT_EQ("1", first->ask("1"));
    EXPECT_EQ("2", second.ask("2"));

    ScheduledServer successor(config, newFactory);
    // The successor takes the old server's listeners and so serves the same address; the old
    // server keeps its two connections.
    successor.takeover(old);
    old.shutdown(SHUTDOWN_LISTENERS);
    Running newRunning(successor);
    Client third(address);
    // Limit 2 minus the old server's two open connections leaves no room, so the third client is
    // refused.
    EXPECT_EQ("busy", third.hear());
    EXPECT_EQ(1, newFactory.refused);

    first.reset();
    EXPECT_TRUE(eventually([&] { return old.connections() == 1; }));
    Client fourth(address);
    EXPECT_EQ("4", fourth.ask("4"));
    // Only the fourth client counts in the successor; the first was the old server's.
    EXPECT_EQ(1u, successor.connections());
    EXPECT_EQ(1, newFactory.created);
}

// With no descriptor left for the accept, the server gives up its spare one
// to take the waiting client and turn it away, rather than leave it waiting
// in the backlog until a descriptor comes free.
TEST(ScheduledServerTest, ClientIsRefusedWhenTheProcessHasNoDescriptorLeft)
{
    ServerConfig config;
    config.refuseOverLimit = true;
    LineEchoFactory factory;
    ScheduledServer server(config, factory);
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);
    Client served(address);
    EXPECT_EQ("1", served.ask("1"));

    rlimit original;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &original));
    std::vector<int> filler;
    std::unique_ptr<Client> refused;
    {
        // Every descriptor but one taken; the client gets that one.
        rlimit low = original;
        // A soft limit sixteen above the highest open descriptor, which the loop below then fills
        // with /dev/null.
        low.rlim_cur = static_cast<rlim_t>(highestDescriptor() + 16);
        ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &low));
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            filler.push_back(fd);
        // One filler is closed so that the client's socket gets the last free descriptor, leaving
        // none for the server's accept.
        if (!filler.empty()) {
            ::close(filler.back());
            filler.pop_back();
            try {
                // A failed connect is caught and shows up at the assertion below, once the limit
                // is restored.
                refused.reset(new Client(address));
            } catch (...) {
            }
        }
    }
    std::string heard;
    bool closed = false;
    if (refused) {
        try {
            // Exceptions are swallowed so that the descriptors and the limit are always given back
            // before any assertion.
            heard = refused->hear(5.0);
            closed = refused->closedByServer(5.0);
        } catch (...) {
        }
    }
    // Restored before asserting, because a failed ASSERT returns at once and would leave the
    // process short of descriptors.
    for (int fd : filler)
        ::close(fd);
    ASSERT_EQ(0, ::setrlimit(RLIMIT_NOFILE, &original));
    ASSERT_TRUE(refused != nullptr);
    EXPECT_EQ("busy", heard);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0, server.errors());

    // With descriptors free again the server accepts normally.
    Client later(address);
    EXPECT_EQ("2", later.ask("2"));
}

TEST(ScheduledServerTest, ShutdownAllEndsEveryConnection)
{
    LineEchoFactory factory;
    ScheduledServer server(ServerConfig(), factory);
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 5; ++i) {
        clients.emplace_back(new Client(address));
        EXPECT_EQ("x", clients.back()->ask("x"));
    }
    const base::Timestamp start = base::Timestamp::now();
    running.stop(SHUTDOWN_ALL);
    // Five idle clients sit in reads, yet SHUTDOWN_ALL must end them all and let run() return
    // within 1.5 seconds.
    EXPECT_LT(base::Timestamp::now() - start, 1.5);
    for (std::unique_ptr<Client>& client : clients)
        EXPECT_TRUE(client->closedByServer(2.0));
    EXPECT_EQ(0u, server.connections());
    EXPECT_EQ(0, server.errors());
}

TEST(ScheduledServerTest, ShutdownBeforeRunReturnsAtOnce)
{
    LineEchoFactory factory;
    ScheduledServer server(ServerConfig(), base::fake_shared<ProtocolFactory>(factory));
    server.listen(LOOPBACK);
    // The shutdown comes before run(), so run() finds it already asked and returns without
    // serving; the factory is still set up and cleaned up once.
    server.shutdown(SHUTDOWN_LISTENERS);
    const base::Timestamp start = base::Timestamp::now();
    server.run();
    EXPECT_LT(base::Timestamp::now() - start, 0.5);
    EXPECT_EQ(1, factory.inits);
    EXPECT_EQ(1, factory.cleanups);
}

TEST(ScheduledServerTest, TakeOverKeepsThePortOpenForAClientLoop)
{
    LineEchoFactory oldFactory, newFactory;
    std::unique_ptr<ScheduledServer> old(new ScheduledServer(ServerConfig(), oldFactory));
    const net::SocketAddress address = old->listen(LOOPBACK);
    std::unique_ptr<Running> oldRunning(new Running(*old));

    std::atomic<bool> stop(false);
    std::atomic<int> rounds(0), failures(0);
    std::string failure;
    // Connects, asks and disconnects again and again; any exception, such as a refused connect
    // during the handover, counts as a failure, and the first message is kept.
    std::thread loop([&] {
        while (!stop) {
            try {
                Client client(address);
                if (client.ask("round") != "round")
                    ++failures;
                ++rounds;
            } catch (const std::exception& e) {
                if (failures++ == 0)
                    failure = e.what();
            }
        }
    });
    EXPECT_TRUE(eventually([&] { return rounds > 20; }));

    ScheduledServer successor(ServerConfig(), newFactory);
    // The successor takes over and starts before the old server stops listening, so the port is
    // never left without a loop.
    successor.takeover(*old);
    Running newRunning(successor);
    oldRunning->stop(SHUTDOWN_LISTENERS);
    oldRunning.reset();
    old.reset(); // closes only its own descriptor
    // Rounds done until now; the next twenty must be served by the successor alone.
    const int handedOver = rounds;
    EXPECT_TRUE(eventually([&] { return rounds > handedOver + 20; }));
    stop = true;
    loop.join();
    EXPECT_EQ(0, failures) << failure;
    // The successor served more than twenty connections itself.
    EXPECT_GT(newFactory.created, 20);
}

// Wraps every accepted socket in a layer that names itself.
class NamingDecorator : public net::SocketDecorator {
public:
    explicit NamingDecorator(std::string name) : m_name(std::move(name)) {}
    base::SharedPtr<net::Socket> apply(base::SharedPtr<net::Socket> socket) override
    {
        // Each layer keeps the socket it was given, so a decorator applied later wraps the earlier
        // ones.
        return base::SharedPtr<net::Socket>(new Named(socket, m_name));
    }

    class Named : public net::SocketWrapper {
    public:
        Named(base::SharedPtr<net::Socket> socket, std::string name) : net::SocketWrapper(socket), name(name) {}
        const std::string name;
    };

private:
    std::string m_name;
};

// Answers every connection with the names of its socket's layers.
class LayerReporter : public ProtocolFactory {
public:
    base::SharedPtr<Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        std::string layers;
        const net::Socket* current = socket.get();
        // Walks inward from the outermost layer, collecting names until it reaches a socket that
        // is not a Named layer.
        while (const NamingDecorator::Named* named = dynamic_cast<const NamingDecorator::Named*>(current)) {
            layers += named->name + " ";
            current = &named->socket();
        }
        return base::SharedPtr<Protocol>(new Report(socket, layers));
    }

private:
    class Report : public Protocol {
    public:
        Report(base::SharedPtr<net::Socket> socket, std::string text) : Protocol(socket), m_text(text + "\n") {}
        // Sends the layer names and returns, ending the connection.
        void run() override { test::sendAll(*socket(), m_text); }
        void shutdown() override {}

    private:
        std::string m_text;
    };
};

TEST(ScheduledServerTest, DecoratorsWrapInTheOrderOfApplication)
{
    LayerReporter factory;
    ScheduledServer server(ServerConfig(), factory);
    server.addSocketDecorator(base::SharedPtr<net::SocketDecorator>(new NamingDecorator("first")));
    server.addSocketDecorator(base::SharedPtr<net::SocketDecorator>(new NamingDecorator("second")));
    const net::SocketAddress address = server.listen(LOOPBACK);
    Running running(server);
    Client client(address);
    // The second decorator was applied last, so it is the outermost layer and its name comes
    // first.
    EXPECT_EQ("second first ", client.hear());
}

TEST(ProtocolTest, NeedsASocket)
{
    class Idle : public Protocol {
    public:
        explicit Idle(base::SharedPtr<net::Socket> socket) : Protocol(socket) {}
        void run() override {}
        void shutdown() override {}
    };
    try {
        // The extra parentheses make this an object definition rather than a function declaration.
        Idle idle((base::SharedPtr<net::Socket>()));
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        // The base Protocol constructor asserts that it is given a non-empty socket.
        EXPECT_EQ("Assertion '!m_socket.empty()' failed", e.message());
    }
}

} // namespace
} // namespace server
} // namespace tamrix
