/*
 * Tests a job queue in which a poster's call hands an int job to a worker and blocks for the
 * answer, while a worker's next returns the job together with something to set the answer on.
 * Either side can be cancelled and resumed. Workers either serve single jobs by hand through
 * serveOne or run SquareWorker, whose result or exception reaches the poster. Tests release a
 * thread's last SharedPtr, which waits for the thread, before checking what it recorded. Future's
 * single state change and ConcurrentQueue's bounded push and non-blocking try_pop are covered too.
 */
#include "libthread/ConcurrentQueue.h"
#include "libthread/Condition.h"
#include "libthread/Future.h"
#include "libthread/JobQueue.h"
#include "libthread/JobQueueWorker.h"
#include "libthread/Thread.h"

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libbase/tests/LambdaTask.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace thread {
namespace {

// Job and answer types are both int, matching SquareWorker::process.
typedef JobQueue<int, int, Condition, Condition> IntQueue;

base::SharedPtr<Thread> start(std::function<void()> body)
{
    return Thread::create(base::test::task(std::move(body)));
}

// Starts a thread and gives it time to block in the queue: it is running
// before the pause starts, and reaching the queue takes microseconds.
base::SharedPtr<Thread> startAndSettle(std::function<void()> body)
{
    // The flag lives on this stack frame; the loop below does not return until the thread has set
    // it, so its one write happens while the reference is still valid.
    std::atomic<bool> running(false);
    base::SharedPtr<Thread> thread = start([&running, body] {
        running = true;
        body();
    });
    while (!running)
        Thread::sleep(0.001);
    Thread::sleep(0.1);
    return thread;
}

// Squares its jobs; a negative job fails with a message naming it.
class SquareWorker : public JobQueueWorker<IntQueue> {
public:
    // The queue is taken by reference, so it must outlive the worker; every test keeps it on the
    // stack for longer than the worker's thread.
    explicit SquareWorker(IntQueue& queue) : JobQueueWorker<IntQueue>(base::fake_shared(queue)) {}
    int process(const int& job) override
    {
        if (job < 0)
            throw debug::Exception("bad job " + std::to_string(job), __FILE__, __LINE__);
        return job * job;
    }
};

// Takes one job by hand, records it and answers it with the job plus 100.
void serveOne(IntQueue& queue, std::atomic<int>& seen)
{
    // Blocks until a job arrives or the consumer side is cancelled; second is the job, and first
    // is what the poster's answer is set on.
    IntQueue::Assignment assignment = queue.next();
    seen = assignment.second;
    assignment.first->set(assignment.second + 100);
}

TEST(JobQueueTest, WaitingWorkerTakesJobDirectlyElseLimitRefuses)
{
    IntQueue queue;
    // A limit of 0 allows no job to wait in the queue.
    queue.setLimit(0);
    // Nobody waits and nothing may be queued.
    try {
        // With no worker waiting, the call is refused at once instead of blocking.
        queue.call(1);
        FAIL() << "no exception";
    } catch (const QueueLimitExceeded& e) {
        EXPECT_EQ("Queue limit exceeeded", e.message());
    }
    std::atomic<int> seen(0);
    base::SharedPtr<Thread> worker = start([&] { serveOne(queue, seen); });
    // With the limit at 0 only a direct hand-over can succeed.
    int result = 0;
    // Retries every 5 ms, up to 1000 times, until the worker is inside next. A success returns 7 +
    // 100 = 107, which is never 0, so it ends the loop.
    for (int attempt = 0; attempt < 1000 && result == 0; ++attempt) {
        try {
            result = queue.call(7);
        } catch (const QueueLimitExceeded&) {
            Thread::sleep(0.005);
        }
    }
    EXPECT_EQ(107, result);
    EXPECT_EQ(7, seen);
    worker.reset();
}

TEST(JobQueueTest, WorkersAreServedInTheOrderTheyStartedWaiting)
{
    IntQueue queue;
    std::atomic<int> first(0), second(0);
    // Each helper pauses 0.1 s after its thread runs, so a is already waiting in next before b
    // starts.
    base::SharedPtr<Thread> a = startAndSettle([&] { serveOne(queue, first); });
    base::SharedPtr<Thread> b = startAndSettle([&] { serveOne(queue, second); });
    // Each call goes to the worker that has waited longest: 1 goes to a and is answered 101, then
    // 2 goes to b and is answered 102.
    EXPECT_EQ(101, queue.call(1));
    EXPECT_EQ(102, queue.call(2));
    a.reset();
    b.reset();
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
}

TEST(JobQueueTest, PendingJobsAreServedOldestFirst)
{
    IntQueue queue;
    std::vector<int> results(3);
    std::vector<base::SharedPtr<Thread>> posters;
    for (int i = 0; i < 3; ++i)
        posters.push_back(startAndSettle([&queue, &results, i] { results[i] = queue.call(i); }));
    for (int i = 0; i < 3; ++i) {
        // No worker thread exists; the jobs are already pending, so next returns at once, oldest
        // first.
        IntQueue::Assignment assignment = queue.next();
        EXPECT_EQ(i, assignment.second);
        assignment.first->set(assignment.second * 2);
    }
    posters.clear();
    // The parentheses keep the braced list's commas from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{0, 2, 4}), results);
}

TEST(JobQueueTest, CancellingConsumersEndsEveryWaitingWorker)
{
    IntQueue queue;
    std::atomic<int> ended(0);
    std::vector<base::SharedPtr<Thread>> workers;
    for (int i = 0; i < 3; ++i)
        workers.push_back(start([&] {
            try {
                queue.next();
            } catch (const FutureCanceled& e) {
                // A worker counts only if the cancel message matches exactly, so one that ended
                // any other way leaves ended below 3.
                if (e.message() == "Future canceled")
                    ++ended;
            }
        }));
    // Lets all three workers block in next; a next called after the cancel throws too, as the last
    // check shows.
    Thread::sleep(0.05);
    queue.cancel(CONSUMER_SIDE);
    workers.clear();
    EXPECT_EQ(3, ended);
    EXPECT_THROW(queue.next(), FutureCanceled);
}

TEST(JobQueueTest, CancellingProducersReleasesPendingAndRefusesNewCalls)
{
    IntQueue queue;
    std::atomic<int> cancelled(0);
    std::vector<base::SharedPtr<Thread>> posters;
    for (int i = 0; i < 2; ++i)
        posters.push_back(start([&] {
            try {
                queue.call(1);
            } catch (const FutureCanceled&) {
                ++cancelled;
            }
        }));
    Thread::sleep(0.05);
    // Both pending calls throw FutureCanceled instead of waiting for a worker that will never
    // come.
    queue.cancel(PRODUCER_SIDE);
    posters.clear();
    EXPECT_EQ(2, cancelled);
    EXPECT_THROW(queue.call(2), FutureCanceled);
}

TEST(JobQueueTest, JobTakenBeforeCancellationIsStillAnswered)
{
    IntQueue queue;
    int result = 0;
    base::SharedPtr<Thread> poster = start([&] { result = queue.call(5); });
    // The job is taken before the cancel; answering it afterwards still releases the blocked
    // poster.
    IntQueue::Assignment assignment = queue.next();
    queue.cancel(PRODUCER_SIDE | CONSUMER_SIDE);
    assignment.first->set(55);
    poster.reset();
    EXPECT_EQ(55, result);
}

TEST(JobQueueTest, WorkerFailureReachesThePosterAndTheWorkerGoesOn)
{
    IntQueue queue;
    SquareWorker worker(queue);
    // The worker keeps taking jobs on its own thread; the cancel at the end is what lets the final
    // reset return.
    base::SharedPtr<Thread> thread = Thread::create(worker);
    try {
        // process throws for -3, and the poster receives FutureFailed carrying that message, not
        // FutureCanceled.
        queue.call(-3);
        FAIL() << "no exception";
    } catch (const FutureCanceled&) {
        FAIL() << "cancelled";
    } catch (const FutureFailed& e) {
        EXPECT_EQ("bad job -3", e.message());
    }
    // The same worker then answers 4 with 16.
    EXPECT_EQ(16, queue.call(4));
    queue.cancel(PRODUCER_SIDE | CONSUMER_SIDE);
    thread.reset(); // the worker ends without failure
}

// A second worker takes over the queue of one that was stopped: the job
// queued meanwhile is served, and the posters' side stays cancelled when
// only the workers' side is resumed.
TEST(JobQueueTest, ResumedWorkersServeWhatWasQueued)
{
    IntQueue queue;
    queue.cancel(CONSUMER_SIDE);
    EXPECT_THROW(queue.next(), FutureCanceled);
    int result = 0;
    // This call is queued while no worker can take it.
    base::SharedPtr<Thread> poster = start([&] { result = queue.call(6); });
    Thread::sleep(0.05);
    // Only the consumer side was cancelled; once it is resumed, the new worker serves the queued
    // job 6 as 36.
    queue.resume(CONSUMER_SIDE);
    SquareWorker worker(queue);
    base::SharedPtr<Thread> thread = Thread::create(worker);
    poster.reset();
    EXPECT_EQ(36, result);

    // Stops the worker; resuming only the consumer side afterwards leaves the producer side
    // cancelled, so the next call throws.
    queue.cancel(PRODUCER_SIDE | CONSUMER_SIDE);
    thread.reset();
    queue.resume(CONSUMER_SIDE);
    EXPECT_THROW(queue.call(2), FutureCanceled);
}

TEST(JobQueueTest, ManyPostersAndWorkersGetTheirOwnAnswers)
{
    IntQueue queue;
    // Declared before threads, so the workers are destroyed only after their threads have been
    // released.
    std::vector<base::SharedPtr<SquareWorker>> workers;
    std::vector<base::SharedPtr<Thread>> threads;
    for (int i = 0; i < 4; ++i) {
        workers.push_back(base::make_shared<SquareWorker>(queue));
        threads.push_back(Thread::create(base::static_pointer_cast<base::Task>(workers.back())));
    }
    std::atomic<int> wrong(0);
    std::vector<base::SharedPtr<Thread>> posters;
    for (int p = 0; p < 8; ++p)
        posters.push_back(start([&, p] {
            for (int i = 0; i < 500; ++i) {
                // Jobs are unique across posters because i stays below 1000. For example, poster
                // 3's job 7 is 3007, answered 9042049. An answer meant for any other job counts as
                // wrong.
                const int job = p * 1000 + i;
                if (queue.call(job) != job * job)
                    ++wrong;
            }
        }));
    // All posters finish before the cancel, so no call is refused.
    posters.clear();
    queue.cancel(PRODUCER_SIDE | CONSUMER_SIDE);
    threads.clear();
    EXPECT_EQ(0, wrong);
}

TEST(FutureTest, StateChangesOnlyOnce)
{
    Future<int, Condition> future;
    // set moves the future out of its initial state, after which both cancel and a second set fail
    // an assertion and the value stays 3.
    future.set(3);
    future.wait();
    EXPECT_EQ(3, future.value());
    try {
        future.cancel();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'm_state == FUTURE' failed", e.message());
    }
    EXPECT_THROW(future.set(4), debug::AssertionFailed);
    EXPECT_EQ(3, future.value());
}

TEST(ConcurrentQueueTest, TryPopOnEmptyQueueDoesNotBlock)
{
    ConcurrentQueue<int> queue(ConcurrentQueue<int>::inf);
    // Bound to a reference: the constant has a definition.
    EXPECT_EQ(ConcurrentQueue<int>::inf, std::numeric_limits<uint64_t>::max());
    int item = 0;
    EXPECT_FALSE(queue.try_pop(item));
    EXPECT_TRUE(queue.empty());
    queue.push(1);
    queue.push(2);
    EXPECT_TRUE(queue.try_pop(item));
    EXPECT_EQ(1, item);
    EXPECT_TRUE(queue.try_pop(item));
    EXPECT_EQ(2, item);
    EXPECT_TRUE(queue.empty());
}

TEST(ConcurrentQueueTest, PushBlocksWhileFull)
{
    // Capacity 1: the second push must block until an item is popped.
    ConcurrentQueue<int> queue(1);
    queue.push(1);
    std::atomic<bool> pushed(false);
    base::SharedPtr<Thread> pusher = start([&] {
        queue.push(2);
        pushed = true;
    });
    Thread::sleep(0.05);
    EXPECT_FALSE(pushed);
    int item = 0;
    // Frees the slot; the blocked push then completes, and the reset waits for it.
    EXPECT_TRUE(queue.try_pop(item));
    pusher.reset();
    EXPECT_TRUE(pushed);
    EXPECT_TRUE(queue.try_pop(item));
    EXPECT_EQ(2, item);
}

TEST(ConcurrentQueueTest, TwoPopsWakeTwoWaitingPushers)
{
    // The queue is full at capacity 2 before the pushers start, so each of them blocks in push.
    ConcurrentQueue<int> queue(2);
    queue.push(1);
    queue.push(2);
    std::atomic<int> pushed(0);
    base::SharedPtr<Thread> first = startAndSettle([&] {
        queue.push(3);
        ++pushed;
    });
    base::SharedPtr<Thread> second = startAndSettle([&] {
        queue.push(4);
        ++pushed;
    });
    EXPECT_EQ(0, pushed);
    int item = 0;
    // Each pop frees one slot and must wake a different blocked pusher; waking the same one twice
    // would leave pushed at 1.
    EXPECT_TRUE(queue.try_pop(item));
    EXPECT_TRUE(queue.try_pop(item));
    // Waits up to 5 s for both pushes to finish.
    for (int i = 0; i < 500 && pushed < 2; ++i)
        Thread::sleep(0.01);
    EXPECT_EQ(2, pushed);
    // A pusher left asleep is woken by a pop from a full queue, so that the
    // joins return.
    if (pushed < 2) {
        queue.push(5);
        queue.try_pop(item);
    }
    first.reset();
    second.reset();
}

} // namespace
} // namespace thread
} // namespace tamrix
