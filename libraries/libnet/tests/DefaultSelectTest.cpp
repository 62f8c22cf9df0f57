#include "libnet/posix/DefaultSelect.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libnet/posix/DefaultWait.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/DefaultWaitable.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;
typedef std::pair<SocketPtr, SocketPtr> SocketPair;

SocketPair makePair()
{
    return DefaultSocketFactory::instance().socketpair();
}

TEST(DefaultWaitTest, ZeroTimeOutOnlyTestsReadiness)
{
    SocketPair pair = makePair();
    base::Timeout timeout(0.0);
    try {
        DefaultWait::instance().wait(*pair.first, IO_READ, timeout);
        FAIL() << "no exception";
    } catch (const OperationTimedOut& e) {
        EXPECT_EQ("poll: Operation timed out", e.message());
    }
    pair.second->send("x", 1);
    DefaultWait::instance().wait(*pair.first, IO_READ, timeout);
    EXPECT_EQ(0.0, timeout.seconds());
    // A fresh socket can be written at once.
    DefaultWait::instance().wait(*pair.first, IO_WRITE, timeout);
}

TEST(DefaultWaitTest, ReadyWaitLowersTheTimeOutByTheTimeSpent)
{
    SocketPair pair = makePair();
    std::thread writer([&] {
        ::poll(nullptr, 0, 100);
        pair.second->send("x", 1);
    });
    base::Timeout timeout(2.0);
    DefaultWait::instance().wait(*pair.first, IO_READ, timeout);
    writer.join();
    EXPECT_LT(timeout.seconds(), 1.95);
    EXPECT_GT(timeout.seconds(), 1.0);
}

extern "C" void ignoreSignal(int)
{
}

TEST(DefaultWaitTest, SignalDoesNotEndTheWait)
{
    struct sigaction action;
    struct sigaction previous;
    action.sa_handler = ignoreSignal;
    action.sa_flags = 0; // no restart: poll sees EINTR
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGUSR2, &action, &previous);
    SocketPair pair = makePair();
    const pthread_t waiter = ::pthread_self();
    std::thread signaller([waiter] {
        ::poll(nullptr, 0, 50);
        ::pthread_kill(waiter, SIGUSR2);
    });
    const base::Timestamp start = base::Timestamp::now();
    base::Timeout timeout(0.2);
    EXPECT_THROW(DefaultWait::instance().wait(*pair.first, IO_READ, timeout), OperationTimedOut);
    signaller.join();
    EXPECT_GE(base::Timestamp::now() - start, 0.19);
    ::sigaction(SIGUSR2, &previous, nullptr);
}

TEST(DefaultSelectTest, RegistrationsMergeAndShrink)
{
    DefaultSelect select;
    SocketPair pair = makePair();
    const base::SharedPtr<Waitable> w = pair.first;
    EXPECT_EQ(IoFlags(IO_READ), select.add(w, IO_READ));
    EXPECT_EQ(IO_READ | IO_WRITE, select.add(w, IO_WRITE));
    EXPECT_EQ(IO_READ | IO_WRITE, select.get(w));
    EXPECT_EQ(IoFlags(IO_WRITE), select.remove(w, IO_READ));
    EXPECT_EQ(1u, select.events().size());
    EXPECT_TRUE(select.remove(w, IO_WRITE).empty());
    EXPECT_TRUE(select.events().empty());
    EXPECT_TRUE(select.get(w).empty());
    EXPECT_TRUE(select.remove(pair.second, IO_READ).empty());
}

TEST(DefaultSelectTest, ReportsEveryReadySocketAndKeepsOtherEntries)
{
    base::SharedPtr<Select> select = DefaultSelectFactory::instance().create();
    std::vector<SocketPair> pairs;
    for (int i = 0; i < 4; ++i) {
        pairs.push_back(makePair());
        select->add(pairs.back().first, IO_READ);
    }
    pairs[1].second->send("a", 1);
    pairs[3].second->send("b", 1);
    pairs[2].second.reset(); // a closed peer is readable too

    WaitableMap ready;
    SocketPair unrelated = makePair();
    ready[unrelated.first] = IO_WRITE;
    base::Timeout timeout(2.0);
    EXPECT_EQ(3u, select->wait(ready, timeout));
    EXPECT_EQ(4u, ready.size());
    EXPECT_EQ(IoFlags(IO_WRITE), ready[unrelated.first]);
    for (int i : {1, 2, 3})
        EXPECT_TRUE(ready[pairs[i].first].isSet(IO_READ)) << i;
    EXPECT_EQ(0u, ready.count(pairs[0].first));
}

TEST(DefaultSelectTest, TimeOutReturnsZero)
{
    DefaultSelect select;
    SocketPair pair = makePair();
    select.add(pair.first, IO_READ);
    WaitableMap ready;
    base::Timeout timeout(0.05);
    EXPECT_EQ(0u, select.wait(ready, timeout));
    EXPECT_TRUE(ready.empty());
    EXPECT_EQ(0.0, timeout.seconds());

    DefaultSelect empty;
    const base::Timestamp start = base::Timestamp::now();
    base::Timeout sleep(0.05);
    EXPECT_EQ(0u, empty.wait(ready, sleep));
    EXPECT_GE(base::Timestamp::now() - start, 0.045);
}

TEST(DefaultWaitableTest, WrapsADescriptorWithoutOwningIt)
{
    EXPECT_EQ(-1, DefaultWaitable().handle());
    SocketPair pair = makePair();
    {
        DefaultWaitable waitable(pair.first->handle(), *pair.first);
        EXPECT_EQ(&Waitable::getWait(*pair.first), &Waitable::getWait(waitable));
        pair.second->send("x", 1);
        base::Timeout timeout(1.0);
        waitable.wait(IO_READ, timeout);
    }
    char byte;
    EXPECT_EQ(1u, pair.first->recv(&byte, 1)); // still open
}

} // namespace
} // namespace net
} // namespace tamrix
