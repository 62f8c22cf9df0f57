/*
 * Tests for a connector that tries server groups in priority order and hands each connected socket
 * to a helper that builds the result. A recording factory opens real loopback sockets and logs
 * every remote address. A table resolver maps names to addresses and counts lookups. PeerMaker
 * returns the address reached, or throws for addresses in the fixture's refused set. Each test
 * sets groups and calls connect, then checks the address returned, the IoException text, and the
 * order and number of opens. Together these show that failed addresses are remembered across calls
 * and across threads.
 */
#include "libnet/PrioritySocketFactory.h"

#include "libbase/Timeout.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/Listener.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/SocketDecorator.h"
#include "libnet/SocketWrapper.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libnet/posix/DefaultWait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Listener> ListenerPtr;

// Bound handed to every connect in these tests; each server is a local listener, so it is only
// reached when something hangs.
const base::Timeout CONNECT(2.0);

// Opens through the system factory and remembers every address asked for.
class RecordingFactory : public SocketFactory {
public:
    using SocketFactory::open;
    RecordingFactory() : SocketFactory(DefaultWait::instance()) {}

    base::SharedPtr<Socket> open(const SocketAddress& remote, const SocketAddress& local,
                                 const base::Timeout& timeout) override
    {
        {
            // Guarded because the concurrent test opens sockets from four threads at once.
            std::lock_guard<std::mutex> guard(m_mutex);
            m_opened.push_back(remote);
        }
        // Called after the lock is released, so a slow connect never holds up recording in other
        // threads; the address is logged even if this open then fails.
        return DefaultSocketFactory::instance().open(remote, local, timeout);
    }
    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) override
    {
        return DefaultSocketFactory::instance().clone(other);
    }
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override
    {
        return DefaultSocketFactory::instance().socketpair();
    }
    ListenerFactory& listenerFactory() override { return DefaultSocketFactory::instance().listenerFactory(); }

    // Returns a copy taken under the lock, so the caller can iterate while other threads keep
    // appending.
    std::vector<SocketAddress> opened()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_opened;
    }

private:
    std::mutex m_mutex;
    std::vector<SocketAddress> m_opened;
};

// Names from a table; "bad" is an invalid argument, "broken" a failure of
// the name service itself, anything else does not exist.
class TableResolver : public Resolver {
public:
    using Resolver::lookup;

    void lookup(const std::string& name, std::vector<IpAddress>* addresses) override
    {
        // Counted before any throw, so failing names add to the count too.
        ++lookups;
        if (name == "bad")
            throw debug::InvalidArgumentException("Invalid host", __FILE__, __LINE__);
        if (name == "broken")
            throw debug::Exception("Name resolution failed", __FILE__, __LINE__);
        const std::map<std::string, std::vector<IpAddress>>::const_iterator it = names.find(name);
        if (it == names.end())
            throw NameNotFound(name, __FILE__, __LINE__);
        *addresses = it->second;
    }
    std::string lookup(const IpAddress&) override { return std::string(); }

    std::map<std::string, std::vector<IpAddress>> names;
    std::atomic<int> lookups{0};
};

// The product is the address the socket reached; refused addresses fail
// as a refused greeting would.
struct PeerMaker {
    // May be null, which refuses nothing.
    const std::set<SocketAddress>* refused;

    SocketAddress operator()(base::SharedPtr<Socket> socket, const base::Timeout&)
    {
        // For a loopback connection this equals the listener's local address, which is what the
        // tests compare against.
        const SocketAddress peer = socket->peerAddress();
        if (refused && refused->count(peer))
            throw debug::Exception("greeting refused", __FILE__, __LINE__);
        return peer;
    }
};

typedef PrioritySocketFactory<PeerMaker> Connector;
typedef Connector::Servers Servers;

// Port 0 lets the system pick a free port; the tests read it back from localAddress().
ListenerPtr listen(const IpAddress& address, unsigned short port = 0)
{
    return DefaultListenerFactory::instance().listen(SocketAddress(address, port), 64);
}

// A loopback port that nobody listens on.
unsigned short closedPort()
{
    // The listener is a temporary released at the end of this statement, leaving a port that was
    // just free and is now unbound, so connects to it are refused.
    return listen(IpAddress::LOCALHOST)->localAddress().port();
}

std::string refusedText()
{
    // Built from the errno text so the comparison holds whatever language the system's error
    // strings use.
    return std::string("connect: ") + std::strerror(ECONNREFUSED);
}

// Turns either outcome into text so tests compare one string; exceptions other than IoException
// pass through to the caller.
std::string failureOf(Connector& connector)
{
    try {
        const SocketAddress reached = connector.connect(CONNECT);
        return "connected to " + reached.toString();
    } catch (const io::IoException& e) {
        return e.message();
    }
}

class PrioritySocketFactoryTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so factory, resolver and refused already exist when
    // the connector receives them.
    PrioritySocketFactoryTest() : connector(factory, resolver, PeerMaker{&refused})
    {
        resolver.names["loopback"] = {IpAddress::LOCALHOST};
    }

    SocketAddress local(unsigned short port) const { return SocketAddress(IpAddress::LOCALHOST, port); }

    RecordingFactory factory;
    TableResolver resolver;
    std::set<SocketAddress> refused;
    Connector connector;
};

TEST_F(PrioritySocketFactoryTest, NoServersAtAll)
{
    // With no groups set, connect fails at once with the bare text and no suffix.
    EXPECT_EQ("No server available", failureOf(connector));
}

TEST_F(PrioritySocketFactoryTest, NamesThatDoNotResolveParkNothing)
{
    // Either name may be the one reported, since servers within a group are tried in shuffled
    // order.
    connector.setServers(Servers{{5, {HostPort("ghost-a.invalid", 25), HostPort("ghost-b.invalid", 25)}}});
    const std::string text = failureOf(connector);
    EXPECT_TRUE(text == "No server available: name ghost-a.invalid not found" ||
                text == "No server available: name ghost-b.invalid not found")
        << text;
    failureOf(connector);
    // Two names over two calls gives 4: names that fail to resolve are not parked, so each connect
    // looks them up again.
    EXPECT_EQ(4, resolver.lookups);
    EXPECT_TRUE(factory.opened().empty());

    connector.setServers(Servers{{5, {HostPort("bad", 25)}}});
    EXPECT_EQ("No server available: Invalid host", failureOf(connector));

    // Any other failure of the resolver ends the walk at once.
    const ListenerPtr later = listen(IpAddress::LOCALHOST);
    // Group 2 has a live listener, yet the resolver failure in group 1 must escape as a plain
    // debug::Exception before any socket is opened.
    connector.setServers(Servers{{1, {HostPort("broken", 25)}}, {2, {HostPort("loopback", later->localAddress().port())}}});
    try {
        connector.connect(CONNECT);
        ADD_FAILURE() << "no exception";
    } catch (const io::IoException& e) {
        ADD_FAILURE() << e.message();
    } catch (const debug::Exception& e) {
        EXPECT_EQ("Name resolution failed", e.message());
    }
    EXPECT_TRUE(factory.opened().empty());
}

TEST_F(PrioritySocketFactoryTest, GroupsInOrderServersShuffledWithin)
{
    const ListenerPtr first = listen(IpAddress::LOCALHOST);
    const ListenerPtr second = listen(IpAddress::LOCALHOST);
    const ListenerPtr fallback = listen(IpAddress::LOCALHOST);
    // Groups are listed out of order; the lower number, 10, must win every time, whatever the
    // listing order.
    connector.setServers(Servers{
        {20, {HostPort("loopback", fallback->localAddress().port())}},
        {10, {HostPort("loopback", first->localAddress().port()), HostPort("loopback", second->localAddress().port())}},
    });
    std::map<SocketAddress, int> reached;
    for (int i = 0; i < 40; ++i)
        ++reached[connector.connect(CONNECT)];
    // Both servers of group 10 must be reached; if each pick were an even coin, missing one in 40
    // draws has a chance of about 2 in 2^40.
    EXPECT_EQ(2u, reached.size());
    EXPECT_LT(0, reached[first->localAddress()]);
    EXPECT_LT(0, reached[second->localAddress()]);
    EXPECT_EQ(0u, reached.count(fallback->localAddress()));
    // 40 connects and 40 opens: with nothing failing, each connect opens exactly one socket.
    EXPECT_EQ(40u, factory.opened().size());
}

TEST_F(PrioritySocketFactoryTest, LaterGroupServesWhenTheFirstFails)
{
    const unsigned short closedA = closedPort();
    const unsigned short closedB = closedPort();
    const ListenerPtr fallback = listen(IpAddress::LOCALHOST);
    connector.setServers(Servers{
        {1, {HostPort("loopback", closedA), HostPort("nowhere.invalid", 25), HostPort("loopback", closedB)}},
        {2, {HostPort("loopback", fallback->localAddress().port())}},
    });
    EXPECT_EQ(fallback->localAddress(), connector.connect(CONNECT));
    const std::vector<SocketAddress> opened = factory.opened();
    // The two closed ports come first in either order, then the fallback; the unresolvable name is
    // skipped without an open.
    ASSERT_EQ(3u, opened.size());
    EXPECT_EQ((std::set<SocketAddress>{local(closedA), local(closedB)}),
              (std::set<SocketAddress>{opened[0], opened[1]}));
    EXPECT_EQ(fallback->localAddress(), opened[2]);

    // The refused addresses are set aside now.
    EXPECT_EQ(fallback->localAddress(), connector.connect(CONNECT));
    // Only one more open: the refused ports were parked by the first connect and are not tried
    // again.
    EXPECT_EQ(4u, factory.opened().size());
    EXPECT_EQ(fallback->localAddress(), factory.opened().back());
}

TEST_F(PrioritySocketFactoryTest, FailedAddressIsSkippedForFailedTimeout)
{
    // Shortened so the parked address returns within the test; the 450 ms sleep below outlasts it.
    connector.failedTimeout = base::Timeout(0.3);
    connector.setServers(Servers{{1, {HostPort("loopback", closedPort())}}});
    const std::string expected = "No server available: " + refusedText();
    EXPECT_EQ(expected, failureOf(connector));
    EXPECT_EQ(1u, factory.opened().size());

    // Skipped without a connection, reporting the stored failure.
    EXPECT_EQ(expected, failureOf(connector));
    EXPECT_EQ(1u, factory.opened().size());

    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    EXPECT_EQ(expected, failureOf(connector));
    // After the sleep the address is tried again and opened a second time.
    EXPECT_EQ(2u, factory.opened().size());
}

TEST_F(PrioritySocketFactoryTest, FailingHelperParksTheAddress)
{
    const ListenerPtr rude = listen(IpAddress::LOCALHOST);
    const ListenerPtr polite = listen(IpAddress::LOCALHOST);
    // Rude accepts the connection, but PeerMaker throws for it, so the failure happens after the
    // socket is open.
    refused.insert(rude->localAddress());
    connector.setServers(Servers{{1, {HostPort("loopback", rude->localAddress().port()),
                                      HostPort("loopback", polite->localAddress().port())}}});
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(polite->localAddress(), connector.connect(CONNECT));
    int rudeOpens = 0;
    for (const SocketAddress& address : factory.opened())
        rudeOpens += address == rude->localAddress();
    // Rude is opened once; after its helper failure it stays parked for the remaining connects.
    EXPECT_EQ(1, rudeOpens);

    connector.setServers(Servers{{1, {HostPort("loopback", rude->localAddress().port())}}});
    // With only the parked address left, the stored helper message is reported.
    EXPECT_EQ("No server available: greeting refused", failureOf(connector));
}

TEST_F(PrioritySocketFactoryTest, ForeignExceptionOfTheHelperIsAFailureToo)
{
    // Throws a standard exception rather than a library one; it is expected to be reported through
    // IoException with its what() text.
    struct Odd {
        int operator()(base::SharedPtr<Socket>, const base::Timeout&) { throw std::runtime_error("odd failure"); }
    };
    PrioritySocketFactory<Odd> odd(factory, resolver, Odd());
    const ListenerPtr server = listen(IpAddress::LOCALHOST);
    odd.setServers(Servers{{1, {HostPort("loopback", server->localAddress().port())}}});
    for (int i = 0; i < 2; ++i) {
        try {
            odd.connect(CONNECT);
            ADD_FAILURE() << "no exception";
        } catch (const io::IoException& e) {
            EXPECT_EQ("No server available: odd failure", e.message());
        }
    }
    // Two connects but a single open: the second one skips the address parked by the first.
    EXPECT_EQ(1u, factory.opened().size());
}

TEST_F(PrioritySocketFactoryTest, EveryAddressOfAHostIsTriedWithItsPort)
{
    // The same port on both loopback addresses.
    ListenerPtr v6;
    ListenerPtr v4;
    // The IPv6 listener picks a free port; binding IPv4 on that same port can fail if it is taken,
    // so a new pair is tried, up to 10 times.
    for (int attempt = 0; attempt < 10 && v4.empty(); ++attempt) {
        v6 = listen(IpAddress::LOCALHOST_V6);
        try {
            v4 = listen(IpAddress::LOCALHOST, v6->localAddress().port());
        } catch (const io::IoException&) {
        }
    }
    ASSERT_FALSE(v4.empty());
    const unsigned short port = v4->localAddress().port();
    // Both addresses resolve for one name and carry the group's port; 40 connects must reach each
    // of them.
    resolver.names["both"] = {IpAddress::LOCALHOST, IpAddress::LOCALHOST_V6};
    connector.setServers(Servers{{1, {HostPort("both", port)}}});
    std::set<SocketAddress> reached;
    for (int i = 0; i < 40; ++i)
        reached.insert(connector.connect(CONNECT));
    EXPECT_EQ((std::set<SocketAddress>{SocketAddress(IpAddress::LOCALHOST, port),
                                       SocketAddress(IpAddress::LOCALHOST_V6, port)}),
              reached);
}

// Names the wrappers around a socket, outermost first.
class Tagged : public SocketWrapper {
public:
    Tagged(base::SharedPtr<Socket> socket, const std::string& tag) : SocketWrapper(socket), m_tag(tag) {}
    // Walks inward through Tagged layers; dynamic_cast fails on the innermost plain socket, which
    // ends the recursion with "socket".
    static std::string chain(Socket& socket)
    {
        Tagged* tagged = dynamic_cast<Tagged*>(&socket);
        return tagged ? tagged->m_tag + "(" + chain(tagged->socket()) + ")" : "socket";
    }

private:
    std::string m_tag;
};

class Tagging : public SocketDecorator {
public:
    explicit Tagging(const std::string& tag) : m_tag(tag) {}
    base::SharedPtr<Socket> apply(base::SharedPtr<Socket> socket) override
    {
        return base::SharedPtr<Socket>(base::make_shared<Tagged>(socket, m_tag));
    }

private:
    std::string m_tag;
};

TEST_F(PrioritySocketFactoryTest, DecoratorsNestWithTheLastOutside)
{
    struct Chain {
        std::string operator()(base::SharedPtr<Socket> socket, const base::Timeout&) { return Tagged::chain(*socket); }
    };
    PrioritySocketFactory<Chain> chained(factory, resolver, Chain());
    const ListenerPtr server = listen(IpAddress::LOCALHOST);
    chained.setServers(Servers{{1, {HostPort("loopback", server->localAddress().port())}}});
    EXPECT_EQ("socket", chained.connect(CONNECT));
    // Each added decorator wraps the result of those added before it, so the last one added ends
    // up outermost.
    chained.add(base::make_shared<Tagging>("inner"));
    EXPECT_EQ("inner(socket)", chained.connect(CONNECT));
    chained.add(base::make_shared<Tagging>("outer"));
    EXPECT_EQ("outer(inner(socket))", chained.connect(CONNECT));
}

TEST_F(PrioritySocketFactoryTest, ConcurrentCallersShareTheFailedMemory)
{
    const ListenerPtr server = listen(IpAddress::LOCALHOST);
    const unsigned short closed = closedPort();
    // Each of the 4 threads makes 10 connects; all 40 must reach the listening server despite the
    // closed port sharing the group.
    connector.setServers(Servers{{1, {HostPort("loopback", closed), HostPort("loopback", server->localAddress().port())}}});
    std::vector<std::thread> threads;
    std::mutex mutex;
    int good = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                const bool ok = connector.connect(CONNECT) == server->localAddress();
                // good is shared by all threads, so each increment is taken under this mutex.
                std::lock_guard<std::mutex> guard(mutex);
                good += ok;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(40, good);
    int closedOpens = 0;
    for (const SocketAddress& address : factory.opened())
        closedOpens += address == local(closed);
    // Callers that started before the first failure was recorded may try it too.
    EXPECT_LE(1, closedOpens);
    // At most one try per thread is allowed: once any caller records the failure, the others skip
    // the closed port.
    EXPECT_GE(4, closedOpens);
}

} // namespace
} // namespace net
} // namespace tamrix
