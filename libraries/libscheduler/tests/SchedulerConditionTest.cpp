/*
 * Tests SchedulerCondition, a condition variable bound to a thread::Mutex. Inside a running
 * Scheduler a waiting fiber parks, so its thread's other fibers go on; a plain thread outside any
 * scheduler blocks. Each fixture test starts fibers with start(), and run() drives them until all
 * have ended, while helper threads lock the same mutex before they signal. The tests check that
 * waiters are woken longest-waiting first across fibers and threads, that a signal with no waiter
 * is lost, that a timed wait returns false and withdraws, and that a JobQueue built on the
 * condition lets other fibers go on.
 */
#include "libscheduler/SchedulerCondition.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/FiberSignaled.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libbase/tests/LambdaTask.h"
#include "libthread/Condition.h"
#include "libthread/JobQueue.h"
#include "libthread/JobQueueWorker.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tamrix {
namespace scheduler {
namespace {

using base::test::task;

class SchedulerConditionTest : public testing::Test {
protected:
    // The condition is bound to the fixture's mutex, which is declared first and so is constructed
    // before the condition.
    SchedulerConditionTest() : condition(mutex) {}

    // A default Timestamp makes the fiber due at once. The fiber is returned so that tests can
    // compare its address or keep it.
    base::SharedPtr<Fiber> start(std::function<void()> body)
    {
        base::SharedPtr<Fiber> fiber = Fiber::create(task(std::move(body)));
        scheduler.schedule(fiber, base::Timestamp());
        return fiber;
    }

    thread::Mutex mutex;
    SchedulerCondition condition;
    Scheduler scheduler;
};

TEST_F(SchedulerConditionTest, WorkerThreadWakesAParkedFiberAtOnce)
{
    // Atomic because the worker thread polls it while the fiber sets it.
    std::atomic<bool> waiting(false);
    double waited = 0;
    int ticks = 0;
    start([&] {
        std::lock_guard<thread::Mutex> lock(mutex);
        // Set while the lock is held. Once the worker sees it, the worker's own lock_guard can
        // only succeed after wait() has released the mutex, so the signal can never come before
        // the fiber parks.
        waiting = true;
        const base::Timestamp before = base::Timestamp::now();
        condition.wait();
        waited = base::Timestamp::now() - before;
    });
    start([&] {
        while (ticks < 10) {
            ++ticks;
            Scheduler::sleep(0.005);
        }
    });
    std::thread worker([&] {
        while (!waiting)
            usleep(1000);
        // Delays the signal by 150 ms, so that the measured wait is long enough to bound from
        // below.
        usleep(150000);
        std::lock_guard<thread::Mutex> lock(mutex);
        condition.signal();
    });
    scheduler.run();
    worker.join();
    // 0.14 leaves slack under the 150 ms delay. The 1.5 s ceiling shows that the wake-up from a
    // foreign thread arrives promptly and does not hang until some later event.
    EXPECT_GT(waited, 0.14);
    EXPECT_LT(waited, 1.5);
    EXPECT_EQ(10, ticks);
}

TEST_F(SchedulerConditionTest, SignalWakesTheLongestWaitingAndBroadcastWakesAll)
{
    std::vector<Fiber*> arrived;
    std::vector<Fiber*> woken;
    // Each waiter records itself in the order in which it took the lock and parked, so arrived[0]
    // is the one that has waited longest.
    for (int i = 0; i < 3; ++i) {
        start([&] {
            std::lock_guard<thread::Mutex> lock(mutex);
            arrived.push_back(&Fiber::current());
            condition.wait();
            woken.push_back(&Fiber::current());
        });
    }
    start([&] {
        // Lets all three waiters take the lock and park before the first signal.
        Scheduler::sleep(0.01);
        {
            std::lock_guard<thread::Mutex> lock(mutex);
            condition.signal();
        }
        // Gives the one woken fiber a turn to take the mutex back and record itself before the
        // count is checked.
        Scheduler::sleep(0.01);
        ASSERT_EQ(1u, woken.size());
        EXPECT_EQ(arrived[0], woken[0]);
        std::lock_guard<thread::Mutex> lock(mutex);
        condition.broadcast();
    });
    scheduler.run();
    EXPECT_EQ(3u, woken.size());
}

TEST_F(SchedulerConditionTest, TimedWaitWithdrawsAndSignalsAreNotRemembered)
{
    std::vector<bool> results;
    double waited = 0;
    start([&] {
        std::lock_guard<thread::Mutex> lock(mutex);
        // The lost signal shows in the wait below, which still returns false after its full 0.05
        // s.
        condition.signal(); // nobody waits: lost
        const base::Timestamp before = base::Timestamp::now();
        results.push_back(condition.wait(base::Timeout(0.05)));
        waited = base::Timestamp::now() - before;
        condition.signal(); // the timed-out waiter is gone: lost as well
        results.push_back(condition.wait(base::Timeout(0.02)));
    });
    scheduler.run();
    EXPECT_EQ((std::vector<bool>{false, false}), results);
    // 0.049 rather than 0.05 allows for rounding in the timestamps.
    EXPECT_GE(waited, 0.049);
    EXPECT_LT(waited, 1.0);
}

// The signal takes the waiter in the same iteration in which its time runs
// out: the wait reports the signal, and no stale wake-up ends the fiber's
// next wait. Fibers due together run in pointer order, which fixes who goes
// first.
TEST_F(SchedulerConditionTest, SignalAtTheTimeOutIsReportedAndNotLeftOver)
{
    // Nothing is ever sent on the pair, so the waiter's recv can only end by its own time-out or
    // by a leftover wake-up.
    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> pair =
        SchedulerSocketFactory::instance().socketpair();
    bool signalled = false;
    std::string next;
    Fiber* signaller = nullptr;
    auto waiter = [&] {
        {
            std::lock_guard<thread::Mutex> lock(mutex);
            signalled = condition.wait(base::Timeout(0.03));
        }
        // FiberSignaled is caught too, so a stale wake-up turns up as a different text in next
        // instead of escaping the fiber.
        try {
            pair.first->recv(nullptr, 0, base::Timeout(0.05));
        } catch (const net::OperationTimedOut& e) {
            next = e.message();
        } catch (const FiberSignaled& e) {
            next = e.message();
        }
    };
    auto signal = [&] {
        Scheduler::sleep(0.001);
        usleep(60000); // the waiter's time runs out meanwhile
        // Makes the signaller due again at once. The next iteration then finds it and the waiter,
        // whose 30 ms have passed, due together; the signaller has the lower address, runs first
        // and signals before the time-out is handled.
        Scheduler::sleep(0.0);
        std::lock_guard<thread::Mutex> lock(mutex);
        condition.signal();
    };
    // The signaller is the fiber with the lower address: it is stepped
    // first in the iteration that finds both due.
    std::function<void()> body = [&] {
        if (&Fiber::current() == signaller)
            signal();
        else
            waiter();
    };
    base::SharedPtr<Fiber> one = start(body);
    base::SharedPtr<Fiber> two = start(body);
    // The choice is made after both fibers exist and before run(), and body reads it only once the
    // fibers run.
    signaller = std::min(one.get(), two.get());
    scheduler.run();
    EXPECT_TRUE(signalled);
    // The time-out text shows the recv ended by its own 0.05 s, not by a leftover wake-up.
    EXPECT_EQ("wait: Operation timed out", next);
}

TEST(SchedulerConditionThreadTest, ThreadsOutsideASchedulerBlock)
{
    thread::Mutex mutex;
    SchedulerCondition condition(mutex);
    std::atomic<int> waiting(0);
    std::vector<bool> results(2, false);
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // Each thread increments waiting under the lock and holds the lock until wait() releases
        // it.
        threads.emplace_back([&, i] {
            std::lock_guard<thread::Mutex> lock(mutex);
            ++waiting;
            // The first thread would wait far longer than the test runs unless it is signalled;
            // the second must time out after 0.1 s.
            results[i] = condition.wait(base::Timeout(i == 0 ? 5.0 : 0.1));
        });
        // The next thread is started only after this one has counted itself. It then needs the
        // mutex, which this one keeps until it is waiting, so the threads queue in index order.
        while (waiting <= i)
            usleep(1000);
    }
    {
        std::lock_guard<thread::Mutex> lock(mutex);
        condition.signal(); // the first thread, which waits longest
    }
    threads[0].join();
    threads[1].join();
    EXPECT_TRUE(results[0]);
    EXPECT_FALSE(results[1]);
}

TEST_F(SchedulerConditionTest, FibersAndThreadsWaitInOneLine)
{
    std::atomic<int> waiting(0);
    std::vector<std::string> woken;
    start([&] {
        std::lock_guard<thread::Mutex> lock(mutex);
        ++waiting;
        condition.wait();
        woken.push_back("fiber");
    });
    std::thread blocked([&] {
        // Starts only after the fiber holds the lock; the fiber keeps it until it parks, so the
        // fiber is queued first.
        while (waiting < 1)
            usleep(1000);
        std::lock_guard<thread::Mutex> lock(mutex);
        ++waiting;
        condition.wait();
        woken.push_back("thread");
    });
    std::thread signaller([&] {
        while (waiting < 2)
            usleep(1000);
        {
            std::lock_guard<thread::Mutex> lock(mutex);
            condition.signal(); // the fiber, which waits longest
        }
        // Holding back the second signal until the fiber has recorded itself keeps the thread from
        // pushing first, which would let woken[0] depend on timing.
        for (;;) {
            std::lock_guard<thread::Mutex> lock(mutex);
            if (!woken.empty())
                break;
            usleep(1000);
        }
        std::lock_guard<thread::Mutex> lock(mutex);
        condition.signal();
    });
    scheduler.run();
    signaller.join();
    blocked.join();
    EXPECT_EQ(2u, woken.size());
    EXPECT_EQ("fiber", woken.at(0));
}

// SchedulerCondition is one of the queue's condition types, so a fiber in call() parks rather than
// blocking the scheduler thread, as the test below checks.
typedef thread::JobQueue<int, int, SchedulerCondition, thread::Condition> Queue;

class Doubler : public thread::JobQueueWorker<Queue> {
public:
    explicit Doubler(Queue& queue) : JobQueueWorker<Queue>(base::fake_shared(queue)) {}
    int process(const int& job) override
    {
        // 0.4 s per job. Two jobs run one after the other would need at least 0.8 s, the bound
        // that the test checks.
        usleep(400000);
        return job * 2;
    }
};

// Connections waiting for answers of worker threads park; the others go on.
TEST_F(SchedulerConditionTest, FiberPostingToAJobQueueParksWhileOthersGoOn)
{
    Queue queue;
    Doubler one(queue);
    Doubler two(queue);
    base::SharedPtr<thread::Thread> workers[] = {thread::Thread::create(one), thread::Thread::create(two)};
    std::vector<int> answers;
    int ticks = 0;
    bool posting = true;
    for (int job : {1, 2}) {
        // Each fiber posts one job and waits in call() for its answer. Answers arrive in finishing
        // order, so they are sorted before the comparison.
        start([&, job] { answers.push_back(queue.call(job)); });
    }
    start([&] {
        while (posting) {
            ++ticks;
            Scheduler::sleep(0.005);
            // Ticks until both answers are in. At 5 ms a tick, 0.4 s allows far more than 10,
            // while a thread blocked in call() would allow almost none.
            posting = answers.size() < 2;
        }
    });
    const base::Timestamp before = base::Timestamp::now();
    scheduler.run();
    const double took = base::Timestamp::now() - before;
    // Cancels both sides before the worker threads are dropped, so that no worker stays waiting
    // for a job.
    queue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
    workers[0].reset();
    workers[1].reset();
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ((std::vector<int>{2, 4}), answers);
    // One after the other would take at least 0.8 s.
    EXPECT_LT(took, 0.79) << "both jobs ran at once";
    EXPECT_GE(ticks, 10);
}

} // namespace
} // namespace scheduler
} // namespace tamrix
