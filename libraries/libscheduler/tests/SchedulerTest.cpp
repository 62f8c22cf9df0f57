/*
 * Tests the Scheduler. run() steps the fibers due in each loop iteration and returns once none is
 * left. Fibers can sleep, wait on sockets and maps of them, pause, and be woken from other threads
 * or signalled. The fixture's start() schedules a fiber at once or after a delay, and socketPair()
 * gives connected sockets whose I/O parks the calling fiber. Several tests block the whole thread
 * with usleep to force two events into one iteration, and rely on fibers due together being
 * stepped in ascending address order. Others check that a failing fiber ends run() with
 * FiberFailed and that misuse raises assertions with fixed texts.
 */
#include "libscheduler/Scheduler.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/FiberExceptions.h"
#include "libscheduler/FiberSignaled.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

typedef std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> SocketPair;

SocketPair socketPair()
{
    // Sockets from the scheduler's factory, so a recv or send on them parks the calling fiber
    // inside a running scheduler.
    return SchedulerSocketFactory::instance().socketpair();
}

// CPU time of this thread only. For example, tv_sec 2 and tv_nsec 500000000 give 2.5 seconds.
double threadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Blocks the whole scheduler thread, as a long computation would.
void blockThread(double seconds)
{
    // Seconds to microseconds, so 0.1 gives 100000. No other fiber runs meanwhile.
    usleep(static_cast<useconds_t>(seconds * 1e6));
}

// Returns the message of an AssertionFailed thrown by call, or "no assertion" if call returns. Any
// other exception passes through.
std::string assertionText(std::function<void()> call)
{
    try {
        call();
    } catch (const debug::AssertionFailed& e) {
        return e.message();
    }
    return "no assertion";
}

class SchedulerTest : public testing::Test {
protected:
    base::SharedPtr<Fiber> start(std::function<void()> body, double delay = 0.0)
    {
        base::SharedPtr<Fiber> fiber = Fiber::create(task(std::move(body)));
        // A delay of zero gives the default Timestamp, which is due at once; any other delay is
        // counted from now.
        scheduler.schedule(fiber, delay == 0.0 ? base::Timestamp()
                                               : base::Timestamp::now() + base::Timeout(delay));
        return fiber;
    }

    Scheduler scheduler;
};

TEST_F(SchedulerTest, FibersDueTogetherRunInPointerOrderAndRunEndsWithThem)
{
    std::vector<Fiber*> order;
    std::vector<Fiber*> fibers;
    for (int i = 0; i < 6; ++i) {
        base::SharedPtr<Fiber> fiber = Fiber::create(task([&order] { order.push_back(&Fiber::current()); }));
        fibers.push_back(fiber.get());
        scheduler.schedule(fiber, base::Timestamp());
    }
    // Not running before run(), since no scheduler is active on this thread.
    EXPECT_FALSE(Scheduler::isRunning());
    const base::Timestamp before = base::Timestamp::now();
    scheduler.run();
    EXPECT_LT(base::Timestamp::now() - before, 1.0);
    // The expected order is the fibers sorted by address, the order in which fibers due together
    // are stepped.
    std::sort(fibers.begin(), fibers.end());
    EXPECT_EQ(fibers, order);
}

TEST_F(SchedulerTest, SleepWaitsItsTimeWithoutBusyLooping)
{
    WakeupReason reason = REASON_NONE;
    double slept = 0;
    start([&] {
        const base::Timestamp before = base::Timestamp::now();
        reason = Scheduler::sleep(0.3);
        slept = base::Timestamp::now() - before;
    });
    // Sampled right before run(). Less than 0.05 s of CPU during a 0.3 s sleep shows that the
    // thread blocks instead of spinning.
    const double cpu = threadCpuSeconds();
    scheduler.run();
    EXPECT_EQ(REASON_TIMEOUT, reason);
    EXPECT_GE(slept, 0.299);
    EXPECT_LT(slept, 1.5);
    EXPECT_LT(threadCpuSeconds() - cpu, 0.05);
}

// Timers that expire in one pass are resumed in address order, like every
// fiber woken together; the deadlines lie far enough apart that a loaded
// machine does not let two of them fall into one pass.
TEST_F(SchedulerTest, TimersFireInTheirOrder)
{
    std::vector<int> order;
    // Started in the order 3, 1, 2, with deadlines at 0.45, 0.15 and 0.3 s. They end in deadline
    // order, whatever their start order or addresses.
    for (int i : {3, 1, 2}) {
        start([&order, i] {
            Scheduler::sleep(0.15 * i);
            order.push_back(i);
        });
    }
    scheduler.run();
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}

TEST_F(SchedulerTest, ReadParksOnlyTheReadingFiber)
{
    SocketPair pair = socketPair();
    std::string received;
    int ticks = 0;
    start([&] {
        char buffer[16];
        std::size_t n = pair.first->recv(buffer, sizeof buffer);
        received.assign(buffer, n);
    });
    start([&] {
        for (int i = 0; i < 5; ++i) {
            ++ticks;
            Scheduler::sleep(0.01);
        }
        pair.second->send("hello", 5);
    });
    scheduler.run();
    EXPECT_EQ("hello", received);
    // Five ticks show that the ticker got all its turns while the reader was parked.
    EXPECT_EQ(5, ticks);
}

// Thousands of idle connections stay registered while one is served; only
// the ready one's fiber goes on.
TEST_F(SchedulerTest, ReadyOneAmongThousandsOfIdleSocketsIsServed)
{
    const int idle = 5000;
    rlimit limit;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &limit));
    // Two descriptors for each idle pair: 2 × 5000 + 100 = 10100. The soft limit is raised only
    // when the hard limit permits it; otherwise the test is skipped.
    const rlim_t needed = 2 * idle + 100;
    if (limit.rlim_cur < needed && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= needed)) {
        limit.rlim_cur = needed;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < needed)
        GTEST_SKIP() << "too few descriptors";

    std::vector<SocketPair> pairs;
    for (int i = 0; i < idle; ++i)
        pairs.push_back(socketPair());
    bool hangingUp = false;
    int wokenEarly = 0;
    int ended = 0;
    for (int i = 0; i < idle; ++i) {
        start([&, i] {
            char byte;
            const std::size_t n = pairs[i].first->recv(&byte, 1);
            // Counts idle fibers woken before the hang-up, which must be none. A recv that returns
            // 0 means end of stream after the peer's shutdown.
            wokenEarly += !hangingUp;
            ended += n == 0;
        });
    }
    SocketPair busy = socketPair();
    std::string served;
    start([&] {
        char buffer[16];
        const std::size_t n = busy.first->recv(buffer, sizeof buffer);
        served.assign(buffer, n);
        // Hanging up ends the idle ones, so that run() returns.
        hangingUp = true;
        // Shutting down the write side of each peer gives its idle reader end of stream, so every
        // idle fiber ends and run() can return.
        for (SocketPair& pair : pairs)
            pair.second->shutdown(net::IoFlags(net::IO_WRITE));
    });
    // Sends 50 ms later, after the busy reader has parked among the idle ones.
    start([&] { busy.second->send("ready", 5); }, 0.05);
    scheduler.run();
    EXPECT_EQ("ready", served);
    EXPECT_EQ(0, wokenEarly);
    EXPECT_EQ(idle, ended);
}

TEST_F(SchedulerTest, WaitThatTimesOutThrowsAndLeavesNoRegistration)
{
    SocketPair pair = socketPair();
    std::string error;
    start([&] {
        base::Timeout timeout(0.05);
        try {
            Scheduler::wait(*pair.first, net::IO_READ, &timeout);
        } catch (const net::OperationTimedOut& e) {
            error = e.message();
        }
        // A single wait that times out leaves its Timeout unchanged, unlike the map wait below,
        // which counts it down.
        EXPECT_EQ(0.05, timeout.seconds());
    });
    scheduler.run(); // would stop on the check "m_impl->io.empty()" if anything stayed
    EXPECT_EQ("wait: Operation timed out", error);
}

TEST_F(SchedulerTest, EventBeatsTimeoutInTheSameIteration)
{
    SocketPair pair = socketPair();
    bool returned = false;
    auto waiter = [&] {
        base::Timeout timeout(0.05);
        // OperationTimedOut is not caught here: had the time-out won, the fiber would have failed,
        // and run() would report that by throwing.
        Scheduler::wait(*pair.first, net::IO_READ, &timeout);
        returned = true;
    };
    // The writer blocks the thread past the waiter's time-out and writes
    // before the loop polls again: both are found in one iteration.
    auto writer = [&] {
        // The first sleep lets the waiter register before the thread blocks for 0.1 s, twice the
        // waiter's 0.05 s.
        Scheduler::sleep(0.01);
        blockThread(0.1);
        pair.second->send("x", 1);
    };
    start(waiter);
    start(writer);
    scheduler.run();
    EXPECT_TRUE(returned);
}

// Two fibers wait on the same socket. The first one's time-out at 0.02 s must remove only its own
// registration, so the second is still woken when data arrives at 0.1 s.
TEST_F(SchedulerTest, FibersWaitingOnOneWaitableKeepEachOthersRegistration)
{
    SocketPair pair = socketPair();
    std::string first;
    double secondWaited = 0;
    start([&] {
        base::Timeout timeout(0.02);
        try {
            Scheduler::wait(*pair.first, net::IO_READ, &timeout);
        } catch (const net::OperationTimedOut& e) {
            first = e.message();
        }
    });
    start([&] {
        const base::Timestamp before = base::Timestamp::now();
        base::Timeout timeout(2.0);
        Scheduler::wait(*pair.first, net::IO_READ, &timeout);
        secondWaited = base::Timestamp::now() - before;
    });
    start([&] {
        Scheduler::sleep(0.1);
        pair.second->send("x", 1);
    });
    scheduler.run();
    EXPECT_EQ("wait: Operation timed out", first);
    EXPECT_GT(secondWaited, 0.09);
    EXPECT_LT(secondWaited, 1.5);
}

TEST_F(SchedulerTest, WaitOnManyReportsExactlyTheReadyOnes)
{
    SocketPair quiet = socketPair();
    SocketPair busy = socketPair();
    // The byte is sent before the wait, so busy.first is readable (and writable) at once, while
    // quiet.first has nothing to read.
    busy.second->send("x", 1);
    net::WaitableMap ready;
    // 99 marks that the value was really assigned.
    std::uint64_t count = 99;
    base::Timeout left(1.0);
    net::WaitableMap timedOut;
    std::uint64_t timedOutCount = 99;
    base::Timeout none(0.03);
    start([&] {
        ready[quiet.first] = net::IO_READ;
        ready[busy.first] = net::IO_READ | net::IO_WRITE;
        // The map wait prunes the map to the ready entries, each with the events it is ready for,
        // returns their count and subtracts the time spent from left.
        count = Scheduler::wait(ready, &left);
        timedOut[quiet.first] = net::IO_READ;
        // A map wait that times out returns 0 and leaves the map empty, with no exception, and
        // sets its Timeout to zero.
        timedOutCount = Scheduler::wait(timedOut, &none);
    });
    scheduler.run();
    EXPECT_EQ(1u, count);
    ASSERT_EQ(1u, ready.size());
    EXPECT_EQ(busy.first.get(), ready.begin()->first.get());
    EXPECT_EQ(net::IO_READ | net::IO_WRITE, ready.begin()->second);
    EXPECT_LT(left.seconds(), 1.0);
    EXPECT_GT(left.seconds(), 0.5);
    EXPECT_EQ(0u, timedOutCount);
    EXPECT_TRUE(timedOut.empty());
    EXPECT_EQ(0.0, none.seconds());
}

TEST_F(SchedulerTest, WakeupAsyncEndsThePollAtOnce)
{
    WakeupReason reason = REASON_NONE;
    double paused = 0;
    // Atomic because the other thread polls it while the fiber sets it.
    std::atomic<Fiber*> parked(nullptr);
    start([&] {
        parked = &Fiber::current();
        const base::Timestamp before = base::Timestamp::now();
        reason = Scheduler::pause();
        paused = base::Timestamp::now() - before;
    });
    std::thread other([&] {
        while (!parked)
            usleep(1000);
        usleep(100000);
        scheduler.wakeupAsync(*parked);
        // Called twice for the same fiber; the pause still ends once, with REASON_SIGNALED, after
        // about 0.1 s.
        scheduler.wakeupAsync(*parked);
    });
    scheduler.run();
    other.join();
    EXPECT_EQ(REASON_SIGNALED, reason);
    EXPECT_GT(paused, 0.09);
    EXPECT_LT(paused, 1.5);
}

TEST_F(SchedulerTest, SignalEndsAPauseAndFailsAnIoWait)
{
    SocketPair pair = socketPair();
    WakeupReason reason = REASON_NONE;
    std::string error;
    base::SharedPtr<Fiber> pausing = start([&] { reason = Scheduler::pause(); });
    base::SharedPtr<Fiber> waiting = start([&] {
        try {
            // No time-out, so only the wake-up can end this wait, and it does so by throwing
            // FiberSignaled.
            Scheduler::wait(*pair.first, net::IO_READ, nullptr);
        } catch (const FiberSignaled& e) {
            error = e.message();
        }
    });
    start([&] {
        Scheduler::sleep(0.01);
        Scheduler::signal(*pausing);
        // wakeupAsync on a fiber in an I/O wait makes that wait fail, where signal() ends the
        // pause above normally.
        Scheduler::current().wakeupAsync(*waiting);
    });
    scheduler.run();
    EXPECT_EQ(REASON_SIGNALED, reason);
    EXPECT_EQ("Fiber signaled during I/O", error);
}

TEST_F(SchedulerTest, SignalForAFiberThatIsNoLongerParkedIsDropped)
{
    base::test::LambdaTask brief([] {});
    base::SharedPtr<Fiber> ended = Fiber::create(brief);
    // brief ends in the first iteration, so the wakeup and the signal below find it already dead.
    scheduler.schedule(*ended, base::Timestamp());
    WakeupReason reason = REASON_NONE;
    start([&] {
        Scheduler::sleep(0.01);
        EXPECT_FALSE(ended->isAlive());
        Scheduler::current().wakeupAsync(*ended);
        Scheduler::signal(*ended);
        // Still ends by time-out: neither the wakeup nor the signal reached this fiber.
        reason = Scheduler::sleep(0.02);
    });
    scheduler.run();
    EXPECT_EQ(REASON_TIMEOUT, reason);
}

struct Unwound {
    explicit Unwound(bool& flag) : m_flag(flag) {}
    // Sets the flag when the fiber's stack is unwound, which shows when a parked fiber is torn
    // down.
    ~Unwound() { m_flag = true; }
    bool& m_flag;
};

// One fiber pauses forever, one is due in 10 s, and one throws after 10 ms. run() rethrows the
// failure as FiberFailed with the same message. The paused fiber is unwound only when the
// scheduler is destroyed at the closing brace, and the 10 s fiber never runs.
TEST(SchedulerFailureTest, FailedFiberFailsRunAndParkedFibersUnwindWithTheScheduler)
{
    bool unwound = false;
    bool late = false;
    {
        Scheduler scheduler;
        scheduler.schedule(Fiber::create(task([&] {
                               Unwound guard(unwound);
                               Scheduler::pause();
                           })),
                           base::Timestamp());
        scheduler.schedule(Fiber::create(task([&] { late = true; })),
                           base::Timestamp::now() + base::Timeout(10.0));
        scheduler.schedule(Fiber::create(task([] {
                               throw debug::Exception("connection task failed", __FILE__, __LINE__);
                           })),
                           base::Timestamp::now() + base::Timeout(0.01));
        try {
            scheduler.run();
            ADD_FAILURE() << "no FiberFailed";
        } catch (const FiberFailed& e) {
            EXPECT_EQ("connection task failed", e.message());
        }
        EXPECT_FALSE(Scheduler::isRunning());
        EXPECT_FALSE(unwound);
    }
    EXPECT_TRUE(unwound);
    EXPECT_FALSE(late);
}

TEST_F(SchedulerTest, PreconditionsAreAssertions)
{
    // Each call is checked for the text of the assertion it breaks: current() outside run(),
    // scheduling one fiber twice, starting a second scheduler's run() inside a running one, and
    // scheduling on a scheduler other than the running one.
    EXPECT_EQ("Assertion 'l_scheduler.value() != 0' failed", assertionText([] { Scheduler::current(); }));

    base::SharedPtr<Fiber> fiber = Fiber::create(task([] {}));
    scheduler.schedule(fiber, base::Timestamp());
    EXPECT_EQ("Assertion 'm_registered.find(fiber) == m_registered.end()' failed",
              assertionText([&] { scheduler.schedule(fiber, base::Timestamp()); }));

    std::string nested;
    std::string foreign;
    Scheduler other;
    start([&] {
        nested = assertionText([&] { other.run(); });
        foreign = assertionText([&] { other.schedule(Fiber::create(task([] {})), base::Timestamp()); });
    });
    scheduler.run();
    EXPECT_EQ("Assertion 'l_scheduler.value() == 0' failed", nested);
    EXPECT_EQ("Assertion 'l_scheduler.value() == 0 || l_scheduler.value() == this' failed", foreign);
}

// After run() returns, new fibers can be scheduled and run() can be called again on the same
// scheduler.
TEST_F(SchedulerTest, SchedulerIsReusableAfterRun)
{
    int runs = 0;
    start([&] { ++runs; });
    scheduler.run();
    start([&] {
        Scheduler::sleep(0.01);
        ++runs;
    });
    scheduler.run();
    EXPECT_EQ(2, runs);
}

} // namespace
} // namespace scheduler
} // namespace tamrix
