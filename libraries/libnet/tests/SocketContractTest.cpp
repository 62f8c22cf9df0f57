/*
 * Checks the contracts that the Socket, Waitable, SocketFactory, ListenerFactory and Listener
 * bases add around their virtual calls, using fakes that only record what reaches them. FakeSocket
 * and RecordingWait record each time-out they get and then set it to zero, as a real wait would.
 * The tests can thus see whether the bases hand a caller's Timeout through by reference or pass a
 * time-out of their own. timeoutText turns an OperationTimedOut into "syscall | message" after
 * checking its error code.
 */
#include "libnet/Socket.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/Listener.h"
#include "libnet/ListenerFactory.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketFactory.h"
#include "libnet/Wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
namespace {

// Records what reaches the bound wait.
class RecordingWait : public Wait {
public:
    using Wait::wait;
    // Records the waitable, the flags and the seconds (-1 without a time-out), then zeroes the
    // time-out. The using declaration above keeps Wait's other overloads visible beside this
    // override.
    void wait(Waitable& waitable, IoFlags flags, base::Timeout* timeout) override
    {
        waited = &waitable;
        waitedFlags = flags;
        limit = timeout ? timeout->seconds() : -1.0;
        if (timeout)
            *timeout = base::Timeout(0.0);
    }

    Waitable* waited = nullptr;
    IoFlags waitedFlags;
    // -2 shows that wait was never called, apart from the -1 recorded for no time-out.
    double limit = -2.0;
};

// recv and send record the time-out they were given (-1: none) and use up
// the time, as a real wait would.
class FakeSocket : public Socket {
public:
    explicit FakeSocket(Wait& wait) : Socket(wait) {}

    using Socket::recv;
    using Socket::send;

    std::size_t blockSize() const override { return 1; }
    SocketAddress peerAddress() const override { return SocketAddress(); }
    SocketAddress localAddress() const override { return SocketAddress(); }
    void shutdown(IoFlags) override {}
    std::size_t recv(void*, std::size_t size, base::Timeout* timeout) override
    {
        return record(size, timeout);
    }
    std::size_t send(const void*, std::size_t size, base::Timeout* timeout) override
    {
        return record(size, timeout);
    }
    // Fixed handle that the static handle accessors must pass through unchanged.
    int handle() const override { return 7; }

    std::vector<double> limits;

private:
    std::size_t record(std::size_t size, base::Timeout* timeout)
    {
        // -1 marks a call without a time-out. Zeroing afterwards mimics a wait that used the whole
        // allowance.
        limits.push_back(timeout ? timeout->seconds() : -1.0);
        if (timeout)
            *timeout = base::Timeout(0.0);
        return size;
    }
};

std::string timeoutText(std::function<void()> call)
{
    try {
        call();
    } catch (const OperationTimedOut& e) {
        // A deadline time-out carries no system error, only the name of the call.
        EXPECT_EQ(io::IO_ERROR_UNKNOWN, e.errorcode());
        return e.syscall() + " | " + e.message();
    }
    return "no time-out";
}

TEST(SocketContractTest, ReadAndWriteObeyTheConnectionDeadline)
{
    RecordingWait wait;
    FakeSocket socket(wait);
    char buffer[4];
    // With no connection deadline, read and write pass no time-out at all, so -1 is recorded
    // twice.
    EXPECT_EQ(base::Timestamp(), socket.connectionTimeout());
    EXPECT_EQ(4u, socket.read(buffer, 4));
    EXPECT_EQ(3u, socket.write(buffer, 3));
    EXPECT_EQ((std::vector<double>{-1.0, -1.0}), socket.limits);

    // The 10 s time-out becomes an absolute deadline. The second call still gets just under 10 s
    // even though the fake zeroed the first call's time-out, so each call builds a fresh time-out
    // from the deadline.
    socket.setConnectionTimeout(base::Timeout(10.0));
    const double left = socket.connectionTimeout() - base::Timestamp::now();
    EXPECT_GT(left, 9.9);
    socket.read(buffer, 4);
    socket.write(buffer, 4);
    ASSERT_EQ(4u, socket.limits.size());
    EXPECT_GT(socket.limits[2], 9.9);
    EXPECT_LE(socket.limits[2], 10.0);
    EXPECT_GT(socket.limits[3], 9.9);

    // A zero time-out clears the deadline instead of making every later call expire at once.
    socket.setConnectionTimeout(base::Timeout(0.0));
    EXPECT_EQ(base::Timestamp(), socket.connectionTimeout());
    socket.read(buffer, 4);
    EXPECT_EQ(-1.0, socket.limits.back());
}

TEST(SocketContractTest, PassedDeadlineFailsWithoutTouchingTheSocket)
{
    RecordingWait wait;
    FakeSocket socket(wait);
    char buffer[4];
    socket.setConnectionTimeout(base::Timeout(0.001));
    // Spins until the 1 ms deadline has passed.
    while (base::Timestamp::now() < socket.connectionTimeout()) {
    }
    // With the deadline gone, read and write throw, named after recv and send, without calling
    // them, as the empty limits show.
    EXPECT_EQ("recv | recv: Operation timed out", timeoutText([&] { socket.read(buffer, 4); }));
    EXPECT_EQ("send | send: Operation timed out", timeoutText([&] { socket.write(buffer, 4); }));
    EXPECT_TRUE(socket.limits.empty());
}

TEST(SocketContractTest, ConstantTimeOutIsNeverChanged)
{
    RecordingWait wait;
    FakeSocket socket(wait);
    char buffer[4];
    const base::Timeout timeout(2.5);
    // The fake zeroes what it receives, yet the caller's const Timeout keeps its 2.5 s.
    socket.recv(buffer, 4, timeout);
    socket.send(buffer, 4, timeout);
    EXPECT_EQ(2.5, timeout.seconds());
    EXPECT_EQ((std::vector<double>{2.5, 2.5}), socket.limits);
}

TEST(SocketContractTest, WaitableAsksItsBoundWait)
{
    RecordingWait wait;
    FakeSocket socket(wait);
    // The socket passes itself and the flags to the Wait it was built with; no time-out arrives as
    // -1.
    socket.Waitable::wait(IO_READ | IO_WRITE);
    EXPECT_EQ(&socket, static_cast<FakeSocket*>(wait.waited));
    EXPECT_EQ(IO_READ | IO_WRITE, wait.waitedFlags);
    EXPECT_EQ(-1.0, wait.limit);

    base::Timeout timeout(1.5);
    // A non-const Timeout goes by reference, so the time the wait used shows in the caller's
    // variable.
    socket.Waitable::wait(IO_WRITE, timeout);
    EXPECT_EQ(1.5, wait.limit);
    EXPECT_EQ(0.0, timeout.seconds()) << "a time-out by reference may be reduced";
    // The static accessors give the bound wait and the handle, and SocketFactory reports the same
    // handle.
    EXPECT_EQ(&wait, &Waitable::getWait(socket));
    EXPECT_EQ(7, Waitable::getHandle(socket));
    EXPECT_EQ(7, SocketFactory::getHandle(socket));
}

// Records the arguments the conveniences forward.
class RecordingFactory : public SocketFactory, public ListenerFactory {
public:
    explicit RecordingFactory(Wait& wait) : SocketFactory(wait), ListenerFactory(wait) {}

    using SocketFactory::open;
    using ListenerFactory::listen;

    base::SharedPtr<Socket> open(const SocketAddress& remoteAddress, const SocketAddress& localAddress,
                                 const base::Timeout& connectTimeout) override
    {
        remote = remoteAddress;
        local = localAddress;
        limit = connectTimeout.seconds();
        return base::SharedPtr<Socket>();
    }
    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket>) override { return base::SharedPtr<Socket>(); }
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override
    {
        return std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>>();
    }
    // Returns itself, so this one object answers both factory roles.
    ListenerFactory& listenerFactory() override { return *this; }
    base::SharedPtr<Listener> listen(const SocketAddress& address, unsigned int queue) override
    {
        local = address;
        backlog = queue;
        return base::SharedPtr<Listener>();
    }
    base::SharedPtr<Listener> clone(base::SharedPtr<const Listener>) override
    {
        return base::SharedPtr<Listener>();
    }

    SocketAddress remote;
    SocketAddress local;
    double limit = 0;
    unsigned int backlog = 0;
};

TEST(SocketContractTest, FactoryConveniencesUseTheDefaults)
{
    RecordingWait wait;
    RecordingFactory factory(wait);
    // The two-argument open fills in ANY as the local address and a 60 s connect time-out.
    factory.open(IpAddress("192.0.2.1"), 25);
    EXPECT_EQ("192.0.2.1:25", factory.remote.toString());
    EXPECT_EQ(SocketAddress::ANY, factory.local);
    EXPECT_EQ(60.0, factory.limit);

    // listen with only a port binds the IPv4 wildcard with a backlog of 32.
    factory.listen(2525);
    EXPECT_EQ(SocketAddress(IpAddress::ANY, 2525), factory.local);
    EXPECT_EQ(32u, factory.backlog);
}

class RecordingListener : public Listener {
public:
    explicit RecordingListener(Wait& wait) : Listener(wait) {}

    using Listener::accept;
    base::SharedPtr<Socket> accept(const base::Timeout& timeout, SocketAddress* peerAddress) override
    {
        limit = timeout.seconds();
        peer = peerAddress;
        return base::SharedPtr<Socket>();
    }
    SocketAddress localAddress() const override { return SocketAddress(); }
    int handle() const override { return 3; }

    double limit = 0;
    // A non-null marker, so the test can see that the default argument reached accept as nullptr.
    SocketAddress* peer = reinterpret_cast<SocketAddress*>(1);
};

TEST(SocketContractTest, AcceptWaitsAMinuteByDefault)
{
    RecordingWait wait;
    RecordingListener listener(wait);
    // With no arguments, accept waits 60 s and asks for no peer address.
    listener.accept();
    EXPECT_EQ(60.0, listener.limit);
    EXPECT_EQ(nullptr, listener.peer);
    listener.accept(base::Timeout(0.5));
    EXPECT_EQ(0.5, listener.limit);
}

} // namespace
} // namespace net
} // namespace tamrix
