#include "libnet/posix/DefaultDatagramSocket.h"
#include "libnet/posix/DefaultDatagramSocketFactory.h"

#include "libbase/Timeout.h"
#include "libbase/tests/support/NetworkNamespace.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/DatagramSocket.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<DatagramSocket> DatagramPtr;

const base::Timeout WAIT(2.0);

std::string receive(DatagramSocket& socket, std::size_t size, SocketAddress* from,
                    const base::Timeout& timeout = WAIT)
{
    std::string buffer(size, '\0');
    buffer.resize(socket.recv(&buffer[0], size, timeout, from));
    return buffer;
}

std::string syscallOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const io::IoException& e) {
        return e.syscall();
    }
    return "no failure";
}

class DatagramSocketTest : public ::testing::TestWithParam<const char*> {
protected:
    SocketAddress loopback() const { return SocketAddress(IpAddress(GetParam()), 0); }
    DatagramSocketFactory& factory() { return DefaultDatagramSocketFactory::instance(); }
    DatagramPtr open() { return factory().open(loopback(), DatagramSocketOptions()); }
};

INSTANTIATE_TEST_SUITE_P(Loopback, DatagramSocketTest, ::testing::Values("127.0.0.1", "::1"));

TEST_P(DatagramSocketTest, SendsToAnAddressAndReportsTheSender)
{
    DatagramPtr a = open();
    DatagramPtr b = open();
    const SocketAddress addressA = a->localAddress();
    const SocketAddress addressB = b->localAddress();
    EXPECT_EQ(loopback().ip(), addressA.ip());
    EXPECT_NE(0, addressA.port());
    EXPECT_EQ("getpeername", syscallOf([&] { a->peerAddress(); }));

    EXPECT_EQ(5u, a->send("hello", 5, WAIT, &addressB));
    SocketAddress from;
    EXPECT_EQ("hello", receive(*b, 64, &from));
    EXPECT_EQ(addressA, from);

    // The answer goes back to the reported sender; no sender wanted.
    b->send("back", 4, &from);
    EXPECT_EQ("back", receive(*a, 64, nullptr));

    // An empty datagram is a datagram.
    EXPECT_EQ(0u, a->send("", 0, WAIT, &addressB));
    EXPECT_EQ("", receive(*b, 64, &from));
}

TEST_P(DatagramSocketTest, ConnectedSocketTalksOnlyToItsPeer)
{
    DatagramPtr server = open();
    DatagramPtr stranger = open();
    DatagramPtr client = factory().open(loopback(), server->localAddress());
    EXPECT_EQ(server->localAddress(), client->peerAddress());

    client->send("ping", 4, nullptr);
    SocketAddress from;
    EXPECT_EQ("ping", receive(*server, 64, &from));
    EXPECT_EQ(client->localAddress(), from);

    const SocketAddress clientAddress = client->localAddress();
    stranger->send("noise", 5, &clientAddress);
    server->send("pong", 4, &from);
    EXPECT_EQ("pong", receive(*client, 64, &from));
    EXPECT_EQ(server->localAddress(), from);
    EXPECT_THROW(receive(*client, 64, nullptr, base::Timeout(0.2)), OperationTimedOut);
}

TEST_P(DatagramSocketTest, LongDatagramIsCutAndItsRestLost)
{
    DatagramPtr a = open();
    DatagramPtr b = open();
    const SocketAddress to = b->localAddress();
    a->send("0123456789abcdefghij", 20, &to);
    EXPECT_EQ("01234", receive(*b, 5, nullptr));

    // Nothing is left: a zero time-out only polls.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(receive(*b, 64, nullptr, base::Timeout(0.0)), OperationTimedOut);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    a->send("next", 4, &to);
    EXPECT_EQ("next", receive(*b, 64, nullptr));
}

TEST_P(DatagramSocketTest, ReceiveTimesOutAndLowersTheTimeout)
{
    DatagramPtr a = open();
    base::Timeout left(0.2);
    char byte;
    EXPECT_THROW(a->recv(&byte, 1, &left, nullptr), OperationTimedOut);

    // A datagram already queued is taken with whatever time is left.
    DatagramPtr b = open();
    const SocketAddress to = a->localAddress();
    b->send("x", 1, &to);
    base::Timeout budget(2.0);
    EXPECT_EQ(1u, a->recv(&byte, 1, &budget, nullptr));
    EXPECT_LE(budget.seconds(), 2.0);
}

TEST_P(DatagramSocketTest, CloneSharesTheSocket)
{
    DatagramPtr a = open();
    DatagramPtr copy = factory().clone(a);
    EXPECT_NE(a->handle(), copy->handle());
    EXPECT_EQ(a->localAddress(), copy->localAddress());

    DatagramPtr b = open();
    const SocketAddress to = b->localAddress();
    copy->send("via copy", 8, &to);
    SocketAddress from;
    EXPECT_EQ("via copy", receive(*b, 64, &from));
    EXPECT_EQ(a->localAddress(), from);

    // The copy stays usable after the original is gone.
    const SocketAddress copyAddress = copy->localAddress();
    a.reset();
    b->send("still", 5, &copyAddress);
    EXPECT_EQ("still", receive(*copy, 64, nullptr));
}

TEST(DatagramSocketFactoryTest, OptionsAndBufferSizes)
{
    DatagramSocketFactory& factory = DefaultDatagramSocketFactory::instance();
    DatagramPtr socket = factory.open(SocketAddress::ANY, DatagramSocketOptions());
    EXPECT_EQ(IpAddress::ANY, socket->localAddress().ip());
    EXPECT_NE(0, socket->localAddress().port());

    EXPECT_FALSE(socket->isBroadcast());
    socket->setBroadcast(true);
    EXPECT_TRUE(socket->isBroadcast());
    socket->setBroadcast(false);
    EXPECT_FALSE(socket->isBroadcast());

    socket->setMaxRecvBufferSize(65536);
    EXPECT_EQ(65536, socket->getMaxRecvBufferSize());
    socket->setMaxSendBufferSize(65536);
    EXPECT_EQ(65536, socket->getMaxSendBufferSize());
}

TEST(DatagramSocketFactoryTest, SharedPortNeedsReuseOnBothSockets)
{
    DatagramSocketFactory& factory = DefaultDatagramSocketFactory::instance();
    const SocketAddress loopback(IpAddress::LOCALHOST, 0);
    DatagramPtr plain = factory.open(loopback, DatagramSocketOptions());
    const SocketAddress taken = plain->localAddress();
    EXPECT_EQ("bind", syscallOf([&] { factory.open(taken, DatagramSocketOptions()); }));

    DatagramPtr first = factory.open(loopback, DatagramSocketOptions(DATAGRAM_REUSE_ADDRESS));
    const SocketAddress shared = first->localAddress();
    DatagramPtr second = factory.open(shared, DatagramSocketOptions(DATAGRAM_REUSE_ADDRESS));
    EXPECT_EQ(shared, second->localAddress());
}

TEST(DatagramSocketFactoryTest, OpenFailures)
{
    DatagramSocketFactory& factory = DefaultDatagramSocketFactory::instance();
    // An IPv6 peer makes an IPv6 socket, to which an IPv4 address cannot be bound.
    EXPECT_EQ("bind", syscallOf([&] {
                  factory.open(SocketAddress::ANY, SocketAddress(IpAddress::LOCALHOST_V6, 9));
              }));
    try {
        factory.open(SocketAddress(IpAddress(static_cast<IpVersion>(0)), 0), DatagramSocketOptions());
        ADD_FAILURE() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Neither IPv4 nor IPv6", e.message());
    }
    try {
        factory.clone(base::SharedPtr<const DatagramSocket>());
        ADD_FAILURE() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion '!other.empty()' failed", e.message());
    }
}

// Broadcasts go out only inside a network namespace of the test's own,
// to the broadcast address of its loopback network.
TEST(DatagramSocketFactoryTest, BroadcastNeedsToBeSwitchedOn)
{
    std::string failure;
    const tamrix::test::NamespaceOutcome outcome = tamrix::test::runInNetworkNamespace(
        []() -> std::string {
            DatagramSocketFactory& factory = DefaultDatagramSocketFactory::instance();
            DatagramPtr socket = factory.open(SocketAddress::ANY, DatagramSocketOptions());
            const SocketAddress broadcast(IpAddress("127.255.255.255"), socket->localAddress().port());
            const std::string syscall = syscallOf([&] { socket->send("all", 3, &broadcast); });
            if (syscall != "sendto")
                return "without broadcast: " + syscall;
            socket->setBroadcast(true);
            if (socket->send("all", 3, base::Timeout(2.0), &broadcast) != 3)
                return "short send";
            SocketAddress from;
            const std::string text = receive(*socket, 64, &from);
            if (text != "all")
                return "received " + text;
            if (from.ip() != IpAddress::LOCALHOST || from.port() != socket->localAddress().port())
                return "sender " + from.toString();
            return std::string();
        },
        &failure);
    if (outcome == tamrix::test::NAMESPACE_UNAVAILABLE)
        GTEST_SKIP() << "no network namespace may be created here";
    EXPECT_EQ(tamrix::test::NAMESPACE_PASSED, outcome) << failure;
}

} // namespace
} // namespace net
} // namespace tamrix
