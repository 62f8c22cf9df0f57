/*
 * Tests thread::Thread: starting from an owned or a caller's task, reporting a task's failure when
 * the last pointer is reset, isAlive(), current() and id(), atExit() order, exit(), and sleep()
 * going on after a signal. A thread is joined by dropping its last SharedPtr, and eventually()
 * polls for a state the thread reaches on its own.
 */
#include "libthread/Thread.h"

#include "libbase/StopWatch.h"
#include "libdebug/Assert.h"
#include "libbase/tests/LambdaTask.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <pthread.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using thread::Thread;
using base::test::task;

namespace {

// Waits until cond() holds or about 5 s have passed.
bool eventually(const std::function<bool()>& cond)
{
    // 500 polls 0.01 s apart make about 5 s; the last check after the loop catches a condition
    // that became true during the final sleep.
    for (int i = 0; i < 500; ++i) {
        if (cond())
            return true;
        Thread::sleep(0.01);
    }
    return cond();
}

} // namespace

TEST(ThreadTest, TaskFailureReachesOwnerThroughReset)
{
    struct Case {
        std::function<void()> body;
        std::string message;
        std::string file;
        unsigned int line;
    } cases[] = {
        // One line, so that both __LINE__ agree.
        {[] { throw debug::OutOfRangeException("index 7 out of range", __FILE__, __LINE__); }, "index 7 out of range", __FILE__, __LINE__},
        {[] { throw 42; }, "unknown error", "none", 0},
        {[] { throw std::runtime_error("disk full"); }, "disk full", "none", 0},
    };
    // Resetting the last pointer joins and rethrows the failure as ThreadFailed: a debug exception
    // keeps message, file and line, a std::exception gives its what() with "none" and 0, and
    // anything else gives "unknown error".
    for (const Case& c : cases) {
        base::SharedPtr<Thread> t = Thread::create(task(c.body));
        try {
            t.reset();
            ADD_FAILURE() << "no failure for " << c.message;
        } catch (const thread::ThreadFailed& e) {
            EXPECT_EQ(c.message, e.message());
            EXPECT_EQ(c.message, std::string(e.what()));
            EXPECT_EQ(c.file, e.file());
            EXPECT_EQ(c.line, e.line());
        }
        // The pointer is already empty even when reset() threw.
        EXPECT_TRUE(t.empty());
    }
}

TEST(ThreadTest, DroppingLastPointerJoinsAndDropsFailure)
{
    std::atomic<bool> finished(false);
    {
        base::SharedPtr<Thread> t = Thread::create(task([&] {
            Thread::sleep(0.05);
            finished = true;
            throw std::runtime_error("ignored");
        }));
        // The copy is now the last pointer; its destruction at the end of the block joins the
        // thread, so finished is true afterwards, and drops the failure without throwing.
        base::SharedPtr<Thread> copy = t;
        t.reset(); // not the last pointer: neither joins nor throws
        EXPECT_FALSE(finished);
    }
    EXPECT_TRUE(finished);
}

TEST(ThreadTest, IsAliveUntilTaskAndAtExitTasksEnded)
{
    std::atomic<bool> release(false);
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        while (!release)
            Thread::sleep(0.005);
    }));
    EXPECT_TRUE(t->isAlive());
    release = true;
    EXPECT_TRUE(eventually([&] { return !t->isAlive(); }));
    // The task has ended, so the join does not wait and no failure is reported.
    EXPECT_NO_THROW(t.reset());
}

TEST(ThreadTest, CreateFromReferenceRunsCallersTask)
{
    int runs = 0;
    base::test::LambdaTask work([&] { ++runs; });
    // The task is not owned here, so work must outlive the thread; the reset joins before work
    // leaves scope.
    base::SharedPtr<Thread> t = Thread::create(work);
    t.reset();
    EXPECT_EQ(1, runs);
}

TEST(ThreadTest, EmptyTaskIsRefused)
{
    try {
        // An empty task fails the assertion in create() rather than starting a thread.
        Thread::create(base::SharedPtr<base::Task>());
        FAIL();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion '!task.empty()' failed", e.message());
    }
}

TEST(ThreadTest, CurrentThread)
{
    Thread* mainThread = Thread::current();
    ASSERT_NE(nullptr, mainThread);
    EXPECT_TRUE(mainThread->isAlive());

    Thread* seen = nullptr;
    uint64_t seenId = 0;
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        seen = Thread::current();
        seenId = Thread::id();
    }));
    Thread* created = t.get();
    t.reset();
    EXPECT_EQ(created, seen);
    // The thread sees its own Thread object and an id different from the main thread's.
    EXPECT_NE(Thread::id(), seenId);

    // A thread not started by create() has no thread object.
    Thread* foreign = mainThread;
    // foreign starts as mainThread, so a null afterwards proves that the std::thread really wrote
    // it.
    std::thread([&] { foreign = Thread::current(); }).join();
    EXPECT_EQ(nullptr, foreign);
    EXPECT_EQ(mainThread, Thread::current());
}

TEST(ThreadTest, AtExitTasksRunInOrderAfterTheTask)
{
    // In both cases the atExit tasks run after the task in the order registered; the exception
    // from "b" is dropped and does not stop "c", while the task's own failure still reaches
    // reset().
    for (bool fail : {false, true}) {
        std::vector<std::string> log;
        base::test::LambdaTask byReference([&] { log.push_back("c"); });
        base::SharedPtr<Thread> t = Thread::create(task([&] {
            Thread::atExit(task([&] { log.push_back("a"); }));
            Thread::atExit(task([&] {
                log.push_back("b");
                throw std::runtime_error("dropped");
            }));
            Thread::atExit(byReference);
            log.push_back("task");
            if (fail)
                throw std::runtime_error("task failed");
        }));
        if (fail)
            EXPECT_THROW(t.reset(), thread::ThreadFailed);
        else
            EXPECT_NO_THROW(t.reset());
        EXPECT_EQ((std::vector<std::string>{"task", "a", "b", "c"}), log);
    }
}

TEST(ThreadTest, ExitEndsThreadAndRunsAtExitTasks)
{
    std::vector<std::string> log;
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        Thread::atExit(task([&] { log.push_back("at exit"); }));
        log.push_back("before");
        // exit() ends the thread at once, so "after" is never logged, yet the atExit task still
        // runs.
        Thread::exit();
        log.push_back("after");
    }));
    Thread* raw = t.get();
    EXPECT_TRUE(eventually([&] { return !raw->isAlive(); }));
    EXPECT_NO_THROW(t.reset());
    EXPECT_EQ((std::vector<std::string>{"before", "at exit"}), log);
}

namespace {

std::atomic<int> l_signals(0);

void countSignal(int)
{
    ++l_signals;
}

} // namespace

TEST(ThreadTest, SleepInterruptedBySignalSleepsTheRemainingTime)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no restart: the sleep sees EINTR
    struct sigaction previous;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));
    l_signals = 0;

    std::atomic<uint64_t> sleeper(0);
    double slept = 0.0;
    base::SharedPtr<Thread> t = Thread::create(task([&] {
        base::StopWatch watch;
        watch.start();
        sleeper = Thread::id();
        Thread::sleep(0.3);
        slept = watch.elapsed().seconds();
    }));
    // Waits until the thread has published its id, then 0.1 s more so that the signal lands inside
    // the 0.3 s sleep.
    ASSERT_TRUE(eventually([&] { return sleeper != 0; }));
    Thread::sleep(0.1);
    // The value from Thread::id() is handed back to pthread_kill as a pthread_t.
    ASSERT_EQ(0, pthread_kill(static_cast<pthread_t>(sleeper.load()), SIGUSR1));
    t.reset();
    // The previous handler is restored only after the join, so the signal cannot arrive under it.
    sigaction(SIGUSR1, &previous, 0);

    EXPECT_EQ(1, l_signals);
    // A sleep cut short by EINTR would end about 0.1 s early; going on for the remaining time
    // keeps the total at 0.3 s, within a 2 ms tolerance.
    EXPECT_GE(slept, 0.3 - 0.002);
    EXPECT_LT(slept, 1.0);
}
