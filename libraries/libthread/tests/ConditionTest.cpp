/*
 * Tests waiting on a condition bound to a mutex: the timeout case, the signal case and the
 * broadcast case. Each test holds the mutex through std::lock_guard while it waits. Waiters run on
 * their own threads, and the test releases the last SharedPtr to each thread, which waits for it,
 * before reading what the thread recorded.
 */
#include "libthread/Condition.h"

#include "libbase/StopWatch.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace tamrix;
using thread::Thread;
using base::test::task;

TEST(ConditionTest, TimedWaitReturnsFalseAfterTimeout)
{
    thread::Mutex mutex;
    thread::Condition condition(mutex);
    for (double timeout : {0.0, 0.1}) {
        std::lock_guard<thread::Mutex> guard(mutex);
        base::StopWatch watch;
        watch.start();
        EXPECT_FALSE(condition.wait(timeout));
        double waited = watch.elapsed().seconds();
        // The 2 ms slack allows for clock granularity; with a timeout of 0.0 the bound is -0.002,
        // so any elapsed time passes.
        EXPECT_GE(waited, timeout - 0.002);
        EXPECT_LT(waited, timeout + 0.5);
    }
}

TEST(ConditionTest, SignalEndsTimedWaitWithTrue)
{
    thread::Mutex mutex;
    thread::Condition condition(mutex);
    bool ready = false;
    bool woken = false;
    base::SharedPtr<Thread> waiter = Thread::create(task([&] {
        std::lock_guard<thread::Mutex> guard(mutex);
        // The loop absorbs spurious wakeups; if 5 s pass without a signal, wait returns false and
        // woken stays false.
        while (!ready && condition.wait(5.0)) {
        }
        woken = ready;
    }));
    // Gives the waiter time to block; if it starts later, ready is already true and it never
    // waits.
    Thread::sleep(0.05);
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        ready = true;
        condition.signal();
    }
    waiter.reset();
    EXPECT_TRUE(woken);
}

TEST(ConditionTest, BroadcastWakesEveryWaiter)
{
    thread::Mutex mutex;
    thread::Condition condition(mutex);
    bool ready = false;
    int waiting = 0;
    int woken = 0;
    std::vector<base::SharedPtr<Thread>> threads;
    for (int i = 0; i < 3; ++i)
        threads.push_back(Thread::create(task([&] {
            std::lock_guard<thread::Mutex> guard(mutex);
            ++waiting;
            while (!ready) {
                if (!condition.wait(5.0))
                    return;
            }
            ++woken;
        })));
    // Polls up to 500 times, 10 ms apart, until all three threads have counted themselves. The
    // mutex is released around the sleep so they can take it, and relocked so the guard's unlock
    // stays paired.
    for (int i = 0; i < 500; ++i) {
        std::lock_guard<thread::Mutex> guard(mutex);
        if (waiting == 3)
            break;
        mutex.unlock();
        Thread::sleep(0.01);
        mutex.lock();
    }
    {
        std::lock_guard<thread::Mutex> guard(mutex);
        ready = true;
        condition.broadcast();
    }
    threads.clear();
    EXPECT_EQ(3, woken);
}
