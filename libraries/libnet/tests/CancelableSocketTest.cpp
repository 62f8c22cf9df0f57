/*
 * Tests CancelableSocket over the first end of a local socket pair, with the second end as the
 * peer. A canceller or writer thread acts after a short poll sleep. The tests check that
 * cancellation ends a blocked read, can be withdrawn, and leaves writes working. They also check
 * that time-outs span the wait slices. Then they check that SocketFactoryWrapper deletes only a
 * factory handed over in a shared pointer.
 */
#include "libnet/CancelableSocket.h"
#include "libnet/OperationCancelled.h"
#include "libnet/SocketFactoryWrapper.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <string>
#include <thread>
#include <utility>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;

class CancelableSocketTest : public ::testing::Test {
protected:
    // Each test gets a fresh pair, so state from an earlier cancellation does not carry over.
    CancelableSocketTest() : m_pair(DefaultSocketFactory::instance().socketpair()) {}

    base::SharedPtr<CancelableSocket> cancelable(double slice)
    {
        // The slice is how long each wait lasts before the socket checks for cancellation again.
        return base::make_shared<CancelableSocket>(m_pair.first, base::Timeout(slice));
    }
    Socket& peer() { return *m_pair.second; }

private:
    std::pair<SocketPtr, SocketPtr> m_pair;
};

TEST_F(CancelableSocketTest, CancelFromAnotherThreadEndsABlockedRead)
{
    base::SharedPtr<CancelableSocket> socket = cancelable(0.05);
    // poll with no descriptors serves as a 100 ms sleep before cancelling.
    std::thread canceller([&] {
        ::poll(nullptr, 0, 100);
        socket->cancel(IO_READ);
    });
    const base::Timestamp start = base::Timestamp::now();
    char byte;
    try {
        socket->recv(&byte, 1);
        FAIL() << "read something";
    } catch (const OperationCancelled& e) {
        EXPECT_EQ("io operation cancelled", e.message());
    }
    canceller.join();
    // Two seconds is far above the 100 ms delay plus one 50 ms slice, so only a read that never
    // ended fails.
    EXPECT_LT(base::Timestamp::now() - start, 2.0);
}

TEST_F(CancelableSocketTest, DataIsReadAndAWithdrawnCancellationLeavesTheSocketUsable)
{
    base::SharedPtr<CancelableSocket> socket = cancelable(0.05);
    socket->cancel(IO_READ);
    char buffer[8];
    // Cancelled before the call, the read throws without waiting.
    EXPECT_THROW(socket->recv(buffer, sizeof buffer), OperationCancelled);
    // An empty flag set withdraws the cancellation.
    socket->cancel(IoFlags());
    std::thread writer([&] {
        ::poll(nullptr, 0, 120);
        peer().send("hi", 2);
    });
    EXPECT_EQ(2u, socket->recv(buffer, sizeof buffer));
    writer.join();
    EXPECT_EQ("hi", std::string(buffer, 2));
}

TEST_F(CancelableSocketTest, TimeOutIsSpreadOverTheSlices)
{
    base::SharedPtr<CancelableSocket> socket = cancelable(0.1);
    char byte;
    const base::Timestamp start = base::Timestamp::now();
    try {
        // With 0.1 s slices, a 0.25 s time-out takes about three slices; the bounds check it
        // neither ends early nor runs far over.
        socket->recv(&byte, 1, base::Timeout(0.25));
        FAIL() << "read something";
    } catch (const OperationTimedOut& e) {
        EXPECT_EQ("wait: Operation timed out", e.message());
    }
    const double spent = base::Timestamp::now() - start;
    EXPECT_GE(spent, 0.24);
    EXPECT_LT(spent, 1.5);

    try {
        // A zero time-out also fails, and at once.
        socket->recv(&byte, 1, base::Timeout(0.0));
        FAIL() << "read something";
    } catch (const OperationTimedOut& e) {
        EXPECT_EQ("wait: Operation timed out", e.message());
    }
}

TEST_F(CancelableSocketTest, CancelledReadDoesNotStopWritesButCutsTheirTimeOut)
{
    base::SharedPtr<CancelableSocket> socket = cancelable(0.1);
    socket->cancel(IO_READ);
    base::Timeout timeout(5.0);
    EXPECT_EQ(3u, socket->send("abc", 3, &timeout));
    // The test expects the write's time-out to be left at no more than one slice.
    EXPECT_LE(timeout.seconds(), 0.1);
    char buffer[4];
    EXPECT_EQ(3u, peer().recv(buffer, sizeof buffer));
}

class CountingFactory : public DefaultSocketFactory {
public:
    // Counts live instances through the int it refers to, so the test can see when a factory is
    // deleted.
    explicit CountingFactory(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountingFactory() override { --m_alive; }

private:
    int& m_alive;
};

class PlainWrapper : public SocketFactoryWrapper {
public:
    using SocketFactoryWrapper::SocketFactoryWrapper;
    // Supplies the listener factory the wrapper leaves to subclasses.
    ListenerFactory& listenerFactory() override { return DefaultListenerFactory::instance(); }
};

TEST(SocketFactoryWrapperTest, OwnsOnlyWhatItWasGivenToOwn)
{
    int alive = 0;
    CountingFactory held(alive);
    {
        PlainWrapper wrapper(held);
        EXPECT_EQ(&held, &wrapper.socketFactory());
        std::pair<SocketPtr, SocketPtr> pair = wrapper.socketpair();
        EXPECT_EQ(1u, pair.first->send("x", 1));
    }
    // The wrapper only referred to held, so held is still alive after it.
    EXPECT_EQ(1, alive);
    {
        PlainWrapper wrapper(base::SharedPtr<SocketFactory>(new CountingFactory(alive)));
        EXPECT_EQ(2, alive);
    }
    // The wrapper owned the factory given in a shared pointer, so that factory went with it.
    EXPECT_EQ(1, alive);
}

} // namespace
} // namespace net
} // namespace tamrix
