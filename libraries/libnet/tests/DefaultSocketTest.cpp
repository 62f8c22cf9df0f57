#include "libnet/posix/DefaultListener.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocket.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libnet/posix/SocketCalls.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <string>
#include <vector>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;
typedef base::SharedPtr<Listener> ListenerPtr;

int openDescriptors()
{
    int count = 0;
    DIR* dir = ::opendir("/proc/self/fd");
    while (::readdir(dir))
        ++count;
    ::closedir(dir);
    return count;
}

std::string exchange(Socket& from, Socket& to, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size())
        sent += from.send(text.data() + sent, text.size() - sent, base::Timeout(2.0));
    std::string received;
    char buffer[256];
    while (received.size() < text.size())
        received.append(buffer, to.recv(buffer, sizeof buffer, base::Timeout(2.0)));
    return received;
}

class DefaultSocketTest : public ::testing::TestWithParam<const char*> {
protected:
    IpAddress loopback() const { return IpAddress(GetParam()); }
    DefaultSocketFactory& factory() { return DefaultSocketFactory::instance(); }
    DefaultListenerFactory& listeners() { return DefaultListenerFactory::instance(); }
};

INSTANTIATE_TEST_SUITE_P(Loopback, DefaultSocketTest, ::testing::Values("127.0.0.1", "::1"));

TEST_P(DefaultSocketTest, ConnectsExchangesAndSeesTheEndOfTheStream)
{
    ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 8);
    const SocketAddress address = listener->localAddress();
    EXPECT_EQ(loopback(), address.ip());
    EXPECT_NE(0, address.port());

    SocketPtr client = factory().open(address, SocketAddress::ANY, base::Timeout(2.0));
    SocketAddress peer;
    SocketPtr server = listener->accept(base::Timeout(2.0), &peer);
    EXPECT_EQ(client->localAddress(), peer);
    EXPECT_EQ(peer, server->peerAddress());
    EXPECT_EQ(address, client->peerAddress());

    EXPECT_EQ("hello", exchange(*client, *server, "hello"));
    EXPECT_EQ("world", exchange(*server, *client, "world"));
    EXPECT_GT(client->blockSize(), 0u);
    EXPECT_LE(client->blockSize(), 4096u);

    client.reset();
    char byte;
    EXPECT_EQ(0u, server->recv(&byte, 1, base::Timeout(2.0)));
}

TEST_P(DefaultSocketTest, SendToAClosedPeerFailsWithEpipeNotASignal)
{
    // With the default disposition a SIGPIPE would end the test program.
    struct sigaction previous;
    struct sigaction fallback;
    fallback.sa_handler = SIG_DFL;
    fallback.sa_flags = 0;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGPIPE, &fallback, &previous);

    ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 8);
    SocketPtr client = factory().open(listener->localAddress(), SocketAddress::ANY, base::Timeout(2.0));
    SocketPtr server = listener->accept(base::Timeout(2.0));
    server.reset();
    std::string failure;
    const char data[1024] = {};
    for (int i = 0; i < 100 && failure.empty(); ++i) {
        try {
            client->send(data, sizeof data, base::Timeout(1.0));
            ::poll(nullptr, 0, 10);
        } catch (const io::IoException& e) {
            failure = e.message();
        }
    }
    ::sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_EQ("send: Broken pipe", failure);
}

TEST_P(DefaultSocketTest, RefusedConnectionIsAnIoExceptionAndLeavesNoDescriptor)
{
    SocketAddress address;
    {
        ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 1);
        address = listener->localAddress();
    }
    const int before = openDescriptors();
    try {
        factory().open(address, SocketAddress::ANY, base::Timeout(2.0));
        FAIL() << "connected";
    } catch (const OperationTimedOut&) {
        FAIL() << "timed out";
    } catch (const io::IoException& e) {
        EXPECT_EQ("connect: Connection refused", e.message());
        EXPECT_EQ("connect", e.syscall());
        EXPECT_EQ(io::IO_ERROR_CONNECTION_REFUSED, e.errorcode());
    }
    EXPECT_EQ(before, openDescriptors());
}

TEST_P(DefaultSocketTest, ConnectTimesOutWhenTheBacklogIsFull)
{
    ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 0);
    std::vector<SocketPtr> queued;
    const int before = openDescriptors();
    std::string failure;
    base::Timestamp start;
    for (int i = 0; i < 8 && failure.empty(); ++i) {
        start = base::Timestamp::now();
        try {
            queued.push_back(factory().open(listener->localAddress(), SocketAddress::ANY, base::Timeout(0.2)));
        } catch (const OperationTimedOut& e) {
            failure = e.message();
        }
    }
    ASSERT_EQ("poll: Operation timed out", failure);
    EXPECT_GE(base::Timestamp::now() - start, 0.19);
    EXPECT_EQ(before + static_cast<int>(queued.size()), openDescriptors());
}

TEST_P(DefaultSocketTest, AcceptWithoutPendingConnectionTimesOut)
{
    ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 8);
    EXPECT_THROW(listener->accept(base::Timeout(0.0)), OperationTimedOut);
}

TEST_P(DefaultSocketTest, ClonedListenerKeepsThePortOpen)
{
    ListenerPtr original = listeners().listen(SocketAddress(loopback(), 0), 8);
    const SocketAddress address = original->localAddress();
    ListenerPtr clone = listeners().clone(original);
    original.reset();
    SocketPtr client = factory().open(address, SocketAddress::ANY, base::Timeout(2.0));
    SocketPtr server = clone->accept(base::Timeout(2.0));
    EXPECT_EQ("x", exchange(*client, *server, "x"));
}

TEST_P(DefaultSocketTest, BindsTheGivenLocalAddress)
{
    ListenerPtr listener = listeners().listen(SocketAddress(loopback(), 0), 8);
    ListenerPtr reserved = listeners().listen(SocketAddress(loopback(), 0), 8);
    SocketAddress local = reserved->localAddress();
    reserved.reset();
    SocketPtr client = factory().open(listener->localAddress(), local, base::Timeout(2.0));
    EXPECT_EQ(local, client->localAddress());
}

TEST(DefaultListenerFactoryTest, Ipv6ListenersAcceptIpv6Only)
{
    ListenerPtr listener = DefaultListenerFactory::instance().listen(SocketAddress(IpAddress("::1"), 0), 8);
    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(0, ::getsockopt(listener->handle(), IPPROTO_IPV6, IPV6_V6ONLY, &value, &size));
    EXPECT_EQ(1, value);
}

TEST(DefaultSocketFactoryTest, SocketPairEndsTalkButHaveNoAddress)
{
    std::pair<SocketPtr, SocketPtr> pair = DefaultSocketFactory::instance().socketpair();
    EXPECT_EQ("ping", exchange(*pair.first, *pair.second, "ping"));
    try {
        pair.first->peerAddress();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Neither IPv4 nor IPv6", e.message());
    }
    SocketPtr clone = DefaultSocketFactory::instance().clone(pair.second);
    pair.second.reset();
    EXPECT_EQ("pong", exchange(*pair.first, *clone, "pong"));
}

TEST(DefaultSocketFactoryTest, CloneOfNothingIsAnAssertion)
{
    try {
        DefaultSocketFactory::instance().clone(base::SharedPtr<const Socket>());
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion '!other.empty()' failed", e.message());
    }
    EXPECT_THROW(DefaultListenerFactory::instance().clone(base::SharedPtr<const Listener>()),
                 debug::AssertionFailed);
}

TEST(DefaultSocketFactoryTest, ReadAfterTheConnectionDeadlineFailsAtOnce)
{
    std::pair<SocketPtr, SocketPtr> pair = DefaultSocketFactory::instance().socketpair();
    pair.first->setConnectionTimeout(base::Timeout(0.05));
    char byte;
    try {
        pair.first->read(&byte, 1);
        FAIL() << "no exception";
    } catch (const OperationTimedOut& e) {
        EXPECT_EQ("poll: Operation timed out", e.message());
    }
    ::poll(nullptr, 0, 20); // poll's milliseconds may end just before the deadline
    try {
        pair.first->read(&byte, 1);
        FAIL() << "no exception";
    } catch (const OperationTimedOut& e) {
        EXPECT_EQ("recv: Operation timed out", e.message());
    }
}

TEST(SocketCallsTest, ConvertsFlagsAndTimes)
{
    EXPECT_EQ(SHUT_RD, toShutdownMode(IoFlags()));
    EXPECT_EQ(SHUT_RD, toShutdownMode(IO_READ));
    EXPECT_EQ(SHUT_WR, toShutdownMode(IO_WRITE));
    EXPECT_EQ(SHUT_RDWR, toShutdownMode(IO_READ | IO_WRITE));
    EXPECT_EQ(POLLIN | POLLOUT, toPollMode(IO_READ | IO_WRITE));
    EXPECT_TRUE(toIoMode(POLLHUP | POLLERR | POLLNVAL).empty());
    EXPECT_EQ(IO_READ | IO_WRITE, toIoMode(POLLIN | POLLOUT | POLLHUP));
    EXPECT_EQ(0, toMilliseconds(base::Timeout(0.0004)));
    EXPECT_EQ(1500, toMilliseconds(base::Timeout(1.5)));
    timeval tv;
    toTimeval(base::Timeout(2.25), &tv);
    EXPECT_EQ(2, tv.tv_sec);
    EXPECT_EQ(250000, tv.tv_usec);
    EXPECT_DOUBLE_EQ(2.25, toTimeout(&tv).seconds());
    tv.tv_sec = -1;
    tv.tv_usec = 0;
    EXPECT_EQ(0.0, toTimeout(&tv).seconds());
}

TEST(SocketCallsTest, Ipv4MappedAddressesBecomeIpv4)
{
    struct Case {
        const char* given;
        const char* expected;
    } cases[] = {
        {"[::ffff:c000:207]:25", "192.0.2.7:25"},
        {"[::ffff:0:0]:1", "0.0.0.0:1"},
        {"[::1]:25", "[::1]:25"},
        {"[::c000:207]:25", "[::c000:207]:25"},
        {"[::fffe:c000:207]:25", "[::fffe:c000:207]:25"},
        {"192.0.2.7:25", "192.0.2.7:25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SocketAddress(c.expected), unmapIpv4(SocketAddress(c.given))) << c.given;
}

} // namespace
} // namespace net
} // namespace tamrix
