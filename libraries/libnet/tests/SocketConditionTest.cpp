/*
 * Tests SocketCondition, a condition variable built from a caller-owned thread::Mutex and a socket
 * pair from a SocketFactory. Every wait, signal, broadcast and waiting() call holds that mutex.
 * Waiters run on std::async threads, and awaitWaiters polls waiting() until they have registered,
 * because a signal sent before that is lost. The failure tests break the pair through a factory
 * that keeps its ends, and interrupt a blocked waiter with signals in a death-test child.
 * SocketSharedPoolEvent is checked as the event that wakes a thread waiting on a SharedPool.
 */
#include "libnet/SocketCondition.h"

#include "libbase/SignalDispatcher.h"
#include "libdebug/Exception.h"
#include "libnet/Socket.h"
#include "libnet/SocketSharedPoolEvent.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libthread/Mutex.h"
#include "libthread/SharedPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace net {
namespace {

using std::chrono::milliseconds;

// True when the task finished within ms milliseconds; 0 checks without waiting.
bool ready(std::future<void>& future, int ms)
{
    return future.wait_for(milliseconds(ms)) == std::future_status::ready;
}

class SocketConditionTest : public testing::Test {
protected:
    SocketConditionTest() : condition(mutex, DefaultSocketFactory::instance()) {}

    ~SocketConditionTest() override
    {
        // No waiter may outlive the test.
        std::lock_guard<thread::Mutex> guard(mutex);
        condition.broadcast();
    }

    std::future<void> startWaiter()
    {
        // Each waiter holds the mutex while it waits, so wait must release it while blocked, or
        // signal, awaitWaiters and the other waiters could never take it.
        return std::async(std::launch::async, [this] {
            std::lock_guard<thread::Mutex> guard(mutex);
            condition.wait();
        });
    }

    void awaitWaiters(std::uint32_t n)
    {
        // Up to 5000 polls a millisecond apart, about five seconds. The mutex is taken only for
        // each read and released during the sleep so waiters can register.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<thread::Mutex> guard(mutex);
                if (condition.waiting() >= n)
                    return;
            }
            std::this_thread::sleep_for(milliseconds(1));
        }
        FAIL() << "waiters did not register";
    }

    std::uint32_t waiting()
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        return condition.waiting();
    }

    void signal()
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        condition.signal();
    }

    thread::Mutex mutex;
    SocketCondition condition;
};

TEST_F(SocketConditionTest, SignalWithoutWaitersIsNotRemembered)
{
    // The 100 ms check below shows the waiter started after this signal stays blocked until the
    // second one.
    signal();
    EXPECT_EQ(waiting(), 0u);
    std::future<void> waiter = startWaiter();
    awaitWaiters(1);
    EXPECT_FALSE(ready(waiter, 100));
    signal();
    EXPECT_TRUE(ready(waiter, 5000));
    waiter.get();
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(SocketConditionTest, EachSignalWakesOneWaiter)
{
    std::vector<std::future<void>> waiters;
    waiters.push_back(startWaiter());
    waiters.push_back(startWaiter());
    awaitWaiters(2);

    // The count drops to 1 at once, under the mutex, before the woken waiter has run.
    signal();
    EXPECT_EQ(waiting(), 1u);
    auto woken = [&] {
        int n = 0;
        for (std::future<void>& waiter : waiters)
            n += ready(waiter, 0) ? 1 : 0;
        return n;
    };
    // Waits for the first waiter to finish, then 100 ms more, so a second waiter woken by the same
    // signal would also be counted.
    for (int i = 0; i < 5000 && woken() == 0; ++i)
        std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(woken(), 1);

    signal();
    for (std::future<void>& waiter : waiters) {
        EXPECT_TRUE(ready(waiter, 5000));
        waiter.get();
    }
    EXPECT_EQ(waiting(), 0u);
}

TEST_F(SocketConditionTest, BroadcastWakesEveryWaiter)
{
    std::vector<std::future<void>> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.push_back(startWaiter());
    awaitWaiters(3);
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        // Broadcast clears the whole count before the mutex is released.
        condition.broadcast();
        EXPECT_EQ(condition.waiting(), 0u);
    }
    for (std::future<void>& waiter : waiters) {
        EXPECT_TRUE(ready(waiter, 5000));
        waiter.get();
    }
}

// The pair's ends as the condition got them, so a test can break them.
class KeepingFactory : public DefaultSocketFactory {
public:
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override
    {
        // Keeps the ends before handing them to the condition, so the test can shut one down.
        ends = DefaultSocketFactory::socketpair();
        return ends;
    }

    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> ends;
};

TEST(SocketConditionFailureTest, FailedWaiterIsNoLongerCounted)
{
    thread::Mutex mutex;
    KeepingFactory factory;
    SocketCondition condition(mutex, factory);
    // With the read side of the second end shut down, wait throws, and the failed waiter must
    // still leave the count.
    factory.ends.second->shutdown(IO_READ);
    std::lock_guard<thread::Mutex> guard(mutex);
    EXPECT_THROW(condition.wait(), debug::Exception);
    EXPECT_EQ(condition.waiting(), 0u);
}

// Signal dispositions have no restart flag: the waiter's poll is
// interrupted and must go on waiting.
TEST(SocketConditionFailureTest, WaitSurvivesInterruptingSignals)
{
    // The threadsafe style re-executes the test binary for the child instead of only forking,
    // since this child starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            class Ignore : public base::SignalHandler {
            public:
                void process(base::Signal) override {}
            };
            base::SignalDispatcher::instance().add(base::SharedPtr<base::SignalHandler>(new Ignore), base::HUP);
            sigset_t hup;
            sigemptyset(&hup);
            sigaddset(&hup, SIGHUP);
            pthread_sigmask(SIG_BLOCK, &hup, 0);

            thread::Mutex mutex;
            SocketCondition condition(mutex, DefaultSocketFactory::instance());
            std::future<void> waiter = std::async(std::launch::async, [&] {
                // The main thread blocks SIGHUP before starting the waiter and the waiter unblocks
                // it, so the process-directed signals are aimed at the waiter's blocked wait.
                pthread_sigmask(SIG_UNBLOCK, &hup, 0);
                std::lock_guard<thread::Mutex> guard(mutex);
                condition.wait();
            });
            for (;;) {
                // Busy loop, taking the mutex on each pass, until the waiter has registered.
                std::lock_guard<thread::Mutex> guard(mutex);
                if (condition.waiting() == 1)
                    break;
            }
            for (int i = 0; i < 3; ++i) {
                // Three SIGHUPs 20 ms apart. Exit code 1 then means the wait returned on a signal
                // alone, 2 that the waiter left the count, 3 that the real signal did not wake it,
                // and 4 that wait threw.
                std::this_thread::sleep_for(milliseconds(20));
                kill(getpid(), SIGHUP);
            }
            if (ready(waiter, 100))
                _exit(1);
            {
                std::lock_guard<thread::Mutex> guard(mutex);
                if (condition.waiting() != 1)
                    _exit(2);
                condition.signal();
            }
            if (!ready(waiter, 5000))
                _exit(3);
            try {
                waiter.get();
            } catch (...) {
                _exit(4);
            }
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

struct Connection {
    int id;
};

class ConnectionFactory : public thread::SharedPoolFactory<Connection> {
public:
    // Ids count up from 1 in creation order, so the id the second thread gets tells a reused item
    // from a new one.
    base::SharedPtr<Connection> create() override { return base::make_shared<Connection>(Connection{++created}); }
    bool check(Connection&) override { return true; }
    int created = 0;
};

TEST(SocketSharedPoolEventTest, WakesAThreadWaitingForAFreeItem)
{
    ConnectionFactory factory;
    SocketSharedPoolEvent event(DefaultSocketFactory::instance());
    thread::SharedPool<Connection> pool(factory, event, 30.0, 0);
    base::SharedPtr<Connection> held = pool.acquire();
    std::future<int> second = std::async(std::launch::async, [&] { return pool.acquire()->id; });
    // The second acquire must block while the only item is held. reuse must then wake it through
    // the socket event, handing over item 1 without creating another.
    EXPECT_EQ(second.wait_for(milliseconds(150)), std::future_status::timeout);
    pool.reuse(held);
    held = base::SharedPtr<Connection>();
    ASSERT_EQ(second.wait_for(milliseconds(5000)), std::future_status::ready);
    EXPECT_EQ(second.get(), 1);
    EXPECT_EQ(factory.created, 1);
}

} // namespace
} // namespace net
} // namespace tamrix
