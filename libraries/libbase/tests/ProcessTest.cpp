/*
 * Checks posix Process and AtFork. The tests start a Task in a forked child and check how reset()
 * reports the child's exit code or terminating signal as ProcessFailed. They also cover signals
 * sent by name, polling with isAlive(), the self and parent ids, the order of fork hooks and what
 * a throwing hook does. Tasks are captureless lambdas held as function pointers, so any data a
 * task needs in the child goes through statics set before the fork.
 */
#include "libbase/AtFork.h"
#include "libbase/ProcessFailed.h"
#include "libbase/Task.h"
#include "libbase/posix/Process.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::base;

namespace {

// A Task that calls a plain function; only captureless lambdas convert to one.
class Lambda : public Task {
public:
    explicit Lambda(void (*body)()) : m_body(body) {}
    void run() override { m_body(); }

private:
    void (*m_body)();
};

// The message reset() throws, or "" when it does not throw.
std::string failure(SharedPtr<Process>& process)
{
    try {
        // reset() drops the last reference, and a failed child shows up as a ProcessFailed thrown
        // from it.
        process.reset();
    } catch (const ProcessFailed& e) {
        return e.message();
    }
    return "";
}

// Appends its letter to the trace in the process it runs in.
std::string g_trace;

class Mark : public Task {
public:
    explicit Mark(char letter) : m_letter(letter) {}
    void run() override { g_trace += m_letter; }

private:
    char m_letter;
};

} // namespace

TEST(ProcessTest, ReportsHowTheChildEnded)
{
    Lambda ok([] {});
    SharedPtr<Process> child = Process::create(ok);
    EXPECT_EQ(failure(child), "");

    Lambda three([] { std::exit(3); });
    child = Process::create(three);
    std::string id = std::to_string(child->pid());
    EXPECT_EQ(failure(child), "process " + id + " failed with status 3");

    Lambda throws([] { throw debug::Exception("boom", __FILE__, __LINE__); });
    child = Process::create(throws);
    id = std::to_string(child->pid());
    // A task that throws ends the child with status 1.
    EXPECT_EQ(failure(child), "process " + id + " failed with status 1");

    Lambda sleeps([] { ::pause(); });
    child = Process::create(sleeps);
    id = std::to_string(child->pid());
    EXPECT_TRUE(child->isAlive());
    child->signal(KILL);
    try {
        child.reset();
        ADD_FAILURE() << "no failure";
    } catch (const ProcessFailed& e) {
        EXPECT_EQ(e.message(), "process " + id + " was terminated by signal 9");
        EXPECT_EQ(e.pid(), static_cast<std::uint32_t>(std::stoul(id)));
        EXPECT_TRUE(e.status().signalled);
        EXPECT_EQ(e.status().signal, 9);
        EXPECT_EQ(e.status().exitCode, 0);
    }
}

TEST(ProcessTest, SendsTheNamedSignals)
{
    // QUIT is left out: it may leave a core file behind.
    const std::pair<Signal, int> signals[] = {
        {HUP, 1}, {INT, 2}, {KILL, 9}, {USR1, 10}, {USR2, 12}, {TERM, 15},
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // These are statics because the captureless task cannot capture ready; the child inherits the
    // value across the fork.
    static int s_ready;
    s_ready = ready[1];
    // Other tests of this binary may have installed handlers; the child
    // drops them before it reports that it is ready to die.
    Lambda sleeps([] {
        for (int sig : {SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGTERM})
            ::signal(sig, SIG_DFL);
        if (::write(s_ready, "r", 1) != 1)
            ::_exit(9);
        for (;;)
            ::pause();
    });
    for (const auto& s : signals) {
        SharedPtr<Process> child = Process::create(sleeps);
        char c;
        // Blocks until this child has reset its handlers; each child writes once, so there is one
        // byte per pass of the loop.
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        const std::string id = std::to_string(child->pid());
        child->signal(s.first);
        EXPECT_EQ(failure(child),
                  "process " + id + " was terminated by signal " + std::to_string(s.second));
    }
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(ProcessTest, IsAlivePollsAndRecordsTheStatus)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    static int s_fds[2];
    s_fds[0] = fds[0];
    s_fds[1] = fds[1];
    // Runs until the parent closes the pipe, then fails with 4.
    Lambda waits([] {
        ::close(s_fds[1]);
        char c;
        // read returns 0 only when every write end is closed; the child's own copy is closed
        // above, so the parent closing fds[1] ends the loop.
        while (::read(s_fds[0], &c, 1) > 0) {
        }
        ::_exit(4);
    });
    SharedPtr<Process> child = Process::create(waits);
    ::close(fds[0]);
    // While the parent holds the pipe open, polling twice must report alive both times.
    EXPECT_TRUE(child->isAlive());
    EXPECT_TRUE(child->isAlive());
    ::close(fds[1]);
    // Waits up to 2500 polls of 2 ms, about five seconds, for the child to exit.
    for (int i = 0; i < 2500 && child->isAlive(); ++i)
        ::usleep(2000);
    EXPECT_FALSE(child->isAlive());
    EXPECT_TRUE(child->reaped());
    EXPECT_EQ(child->status().exitCode, 4);
    // Uses the recorded status: a second wait would fail the assertion.
    const std::string id = std::to_string(child->pid());
    // Its id may be reused by now: nothing is sent to it any more.
    EXPECT_THROW(child->signal(TERM), debug::AssertionFailed);
    EXPECT_EQ(failure(child), "process " + id + " failed with status 4");

    // kill() fails on this id, so the process is neither alive nor reaped, and signal() trips the
    // expectation on kill.
    Process gone(static_cast<std::uint32_t>(0x3FFFFFFF)); // above any pid limit
    EXPECT_FALSE(gone.isAlive());
    EXPECT_FALSE(gone.reaped());
    try {
        gone.signal(TERM);
        ADD_FAILURE() << "signal to no process";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Expectation '::kill(m_id, sig) >= 0' failed");
    }
    Process::self().signal(static_cast<Signal>(7)); // only a test of existence
}

TEST(ProcessTest, SelfAndParentFollowTheProcess)
{
    EXPECT_EQ(Process::self().pid(), static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(Process::parent().pid(), static_cast<std::uint32_t>(::getppid()));
    // Process(0) stands for the calling process.
    EXPECT_EQ(Process(0).pid(), static_cast<std::uint32_t>(::getpid()));

    static std::uint32_t s_parent;
    s_parent = Process::self().pid();
    // Runs in the child: there, self() must give the child's own pid and parent() the test
    // process's pid, read from s_parent.
    Lambda check([] {
        if (Process::self().pid() != static_cast<std::uint32_t>(::getpid()) ||
            Process::parent().pid() != s_parent)
            ::_exit(7);
    });
    SharedPtr<Process> child = Process::create(check);
    EXPECT_EQ(failure(child), "");
}

TEST(ProcessTest, ForkHooksRunInOrder)
{
    Mark a('a'), b('b'), c('c'), p('p');
    for (Mark* m : {&a, &b, &c})
        AtFork::install(AT_FORK_BEFORE, m);
    for (Mark* m : {&a, &b, &c})
        AtFork::install(AT_FORK_CHILD, m);
    AtFork::install(AT_FORK_PARENT, &p);
    // p goes in twice and out once, and the trace shows it running once after the fork.
    AtFork::install(AT_FORK_PARENT, &p);
    AtFork::remove(AT_FORK_PARENT, &p);
    AtFork::remove(AT_FORK_PARENT, &b); // not there: nothing happens

    g_trace.clear();
    Lambda check([] {
        // The parent's trace up to the fork, then the child hooks.
        if (g_trace != "cbaabc")
            ::_exit(8);
    });
    SharedPtr<Process> child = Process::create(check);
    // The parent's trace is its before-hooks, then the single parent hook.
    EXPECT_EQ(g_trace, "cbap");
    EXPECT_EQ(failure(child), "");

    for (Mark* m : {&a, &b, &c}) {
        AtFork::remove(AT_FORK_BEFORE, m);
        AtFork::remove(AT_FORK_CHILD, m);
    }
    AtFork::remove(AT_FORK_PARENT, &p);
    g_trace.clear();
    // With every hook removed, running the lists by hand adds nothing.
    AtFork::run(AT_FORK_BEFORE);
    AtFork::run(AT_FORK_PARENT);
    EXPECT_EQ(g_trace, "");
}

TEST(ProcessTest, FailingHooksEndTheRunOrTheChild)
{
    Lambda thrower([] { throw debug::Exception("hook", __FILE__, __LINE__); });
    Mark after('x');
    AtFork::install(AT_FORK_BEFORE, &after);
    // The later install runs first, so the throw stops the run before 'x' is appended.
    AtFork::install(AT_FORK_BEFORE, &thrower); // runs first
    g_trace.clear();
    Lambda ok([] {});
    EXPECT_THROW(Process::create(ok), debug::Exception);
    EXPECT_EQ(g_trace, "");
    AtFork::remove(AT_FORK_BEFORE, &thrower);
    AtFork::remove(AT_FORK_BEFORE, &after);

    AtFork::install(AT_FORK_CHILD, &thrower);
    // A throwing child hook ends the child with status 1, just as a throwing task does.
    SharedPtr<Process> child = Process::create(ok);
    AtFork::remove(AT_FORK_CHILD, &thrower);
    const std::string id = std::to_string(child->pid());
    EXPECT_EQ(failure(child), "process " + id + " failed with status 1");
}
