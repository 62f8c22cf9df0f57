/*
 * Tests the process-wide SignalDispatcher. Handlers are added for sets of signals, and run(),
 * called on a thread of its own, calls them for each delivered signal in order of registration. It
 * ends when a Shutdown handler runs or shutdown() is called. Recorder writes "name:SIGNAL" into a
 * Journal, which is guarded by a mutex and notes the calling thread, and it may then run an extra
 * action. Each scenario runs in a child process through IN_CHILD. The tests also read the
 * installed C dispositions back through sigaction.
 */
#include "libbase/SignalDispatcher.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using base::SignalDispatcher;

namespace {

// What the handlers saw, and on which threads.
class Journal {
public:
    void add(const std::string& entry)
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_entries.push_back(entry);
        // The thread id is kept so that a test can check that every handler ran on the
        // dispatcher's thread.
        m_threads.insert(std::this_thread::get_id());
    }

    // The entries once there are n of them (or after 5 s).
    std::vector<std::string> waitFor(size_t n)
    {
        // Polls every millisecond, up to 5000 times. On timeout it returns what is there, so the
        // expectation shows the shortfall; waitFor(0) returns at once.
        for (int i = 0; i < 5000; ++i) {
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (m_entries.size() >= n)
                    return m_entries;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_entries;
    }

    std::set<std::thread::id> threads()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_entries;
    std::set<std::thread::id> m_threads;
};

class Recorder : public base::SignalHandler {
public:
    Recorder(const std::string& name, Journal& journal, std::function<void()> action = nullptr)
        : m_name(name), m_journal(journal), m_action(std::move(action))
    {
    }

    void process(base::Signal signal) override
    {
        // The entry is written before the action, so a handler whose action throws still leaves
        // its line, as "failing:HUP" does.
        m_journal.add(m_name + ":" + base::toString(signal));
        if (m_action)
            m_action();
    }

private:
    std::string m_name;
    Journal& m_journal;
    std::function<void()> m_action;
};

base::SharedPtr<base::SignalHandler> recorder(const std::string& name, Journal& journal,
                                              std::function<void()> action = nullptr)
{
    return base::SharedPtr<base::SignalHandler>(new Recorder(name, journal, std::move(action)));
}

void send(int signum)
{
    // ASSERT_EQ inside a void helper returns only from send, not from the scenario that called it.
    ASSERT_EQ(kill(getpid(), signum), 0);
}

// Waits (up to 5 s) until a signal sent to the process is no longer pending,
// so its byte is written before that of any later signal: the C handler
// blocks every signal while it runs.
void waitDelivered(int signum)
{
    for (int i = 0; i < 5000; ++i) {
        sigset_t pending;
        sigpending(&pending);
        if (!sigismember(&pending, signum))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void blockSignals(int how)
{
    sigset_t set;
    sigemptyset(&set);
    // These six are the signals that the scenarios send, and the mask changes only for the calling
    // thread.
    for (int signum : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGTERM})
        sigaddset(&set, signum);
    pthread_sigmask(how, &set, 0);
}

// Runs the dispatcher on a thread of its own that alone takes the signals,
// so that its read is the call they interrupt.
std::future<void> startDispatcher(std::thread::id* id)
{
    // Blocked in this thread before the async thread starts, so the new thread inherits the block.
    // That thread then unblocks only itself, which makes it the only thread that takes these
    // signals.
    blockSignals(SIG_BLOCK);
    // Held by shared_ptr so the promise stays alive inside the lambda for as long as the thread
    // needs it.
    std::shared_ptr<std::promise<std::thread::id>> started = std::make_shared<std::promise<std::thread::id>>();
    std::future<std::thread::id> startedId = started->get_future();
    std::future<void> done = std::async(std::launch::async, [started] {
        blockSignals(SIG_UNBLOCK);
        started->set_value(std::this_thread::get_id());
        SignalDispatcher::instance().run();
    });
    *id = startedId.get();
    return done;
}

bool ends(std::future<void>& run)
{
    return run.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
}

// The dispatcher is process-wide and stays shut down once shut down, so
// every scenario runs in a child process of its own.
#define IN_CHILD(body)                                                          \
    do {                                                                        \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                         \
        EXPECT_EXIT(                                                            \
            {                                                                   \
                body;                                                           \
                std::exit(::testing::Test::HasFailure() ? 1 : 0);               \
            },                                                                  \
            ::testing::ExitedWithCode(0), "");                                  \
    } while (0)

void dispatchInRegistrationOrder()
{
    SignalDispatcher& dispatcher = SignalDispatcher::instance();
    Journal journal;
    std::promise<void> slowEntered;
    base::SharedPtr<base::SignalHandler> first = recorder("first", journal);
    base::SharedPtr<base::SignalHandler> failing =
        recorder("failing", journal, [] { throw std::runtime_error("handler failed"); });
    base::SharedPtr<base::SignalHandler> last = recorder("last", journal);
    base::SharedPtr<base::SignalHandler> slow = recorder("slow", journal, [&] {
        slowEntered.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    base::SharedPtr<base::SignalHandler> remover =
        recorder("remover", journal, [&] { dispatcher.remove(first, base::HUP | base::KILL); });

    // first is added for HUP twice, so it runs both first and fourth; failing throws, yet last
    // still runs after it.
    dispatcher.add(first, base::HUP);
    dispatcher.add(failing, base::HUP | base::USR1);
    dispatcher.add(last, base::HUP);
    dispatcher.add(first, base::HUP);
    dispatcher.add(slow, base::USR2);
    dispatcher.add(remover, base::QUIT);
    dispatcher.add(base::SharedPtr<base::SignalHandler>(new SignalDispatcher::Shutdown), base::TERM);
    dispatcher.add(last, base::TERM);

    std::thread::id runner;
    std::future<void> run = startDispatcher(&runner);

    send(SIGHUP);
    EXPECT_EQ(journal.waitFor(4), (std::vector<std::string>{"first:HUP", "failing:HUP", "last:HUP", "first:HUP"}));

    // Delivered while a handler runs: dispatched afterwards, one pass per
    // delivery, in order of delivery.
    send(SIGUSR2);
    // Waits until slow is inside its 300 ms sleep, so USR1 and HUP both arrive while a handler is
    // busy.
    slowEntered.get_future().wait();
    send(SIGUSR1);
    // Without this wait, HUP could be taken before USR1, and the order checked below would vary.
    waitDelivered(SIGUSR1);
    send(SIGHUP);
    // Four earlier entries plus six new ones: one for USR2, one for USR1 and four for the second
    // HUP.
    std::vector<std::string> seen = journal.waitFor(10);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 4, seen.end()),
              (std::vector<std::string>{"slow:USR2", "failing:USR1", "first:HUP", "failing:HUP", "last:HUP",
                                        "first:HUP"}));

    // One remove takes off both registrations.
    send(SIGQUIT);
    // Waits for "remover:QUIT", the 11th entry, so that the removal has happened before HUP is
    // sent.
    journal.waitFor(11);
    send(SIGHUP);
    // Entries 11 to 13 show first missing from HUP, even though it was added twice.
    seen = journal.waitFor(13);
    EXPECT_EQ(std::vector<std::string>(seen.begin() + 10, seen.end()),
              (std::vector<std::string>{"remover:QUIT", "failing:HUP", "last:HUP"}));

    // The handlers after Shutdown still run, then run() returns.
    send(SIGTERM);
    // TERM reaches the Shutdown handler and then last, and after that run() returns.
    ASSERT_TRUE(ends(run));
    run.get();
    seen = journal.waitFor(14);
    EXPECT_EQ(seen.back(), "last:TERM");
    EXPECT_EQ(seen.size(), 14u);
    // Every handler, including the one that threw, ran on the single dispatcher thread.
    EXPECT_EQ(journal.threads(), std::set<std::thread::id>{runner});

    // Shut down for good.
    dispatcher.run();
}

void shutdownFromAnotherThread()
{
    SignalDispatcher& dispatcher = SignalDispatcher::instance();
    Journal journal;
    dispatcher.add(recorder("first", journal), base::HUP);
    std::thread::id runner;
    std::future<void> run = startDispatcher(&runner);
    // Gives run() time to begin waiting, so shutdown() is more likely to come while run() is
    // already blocked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread([&] { dispatcher.shutdown(); }).join();
    ASSERT_TRUE(ends(run));
    run.get();
    // No signal was sent, so no handler ran; waitFor(0) returns the journal at once.
    EXPECT_TRUE(journal.waitFor(0).empty());
}

void misuseAndEarlyShutdown()
{
    SignalDispatcher& dispatcher = SignalDispatcher::instance();
    try {
        // Before any add there is no pipe, so run() fails its assertion instead of blocking.
        dispatcher.run();
        ADD_FAILURE() << "run() without a pipe";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion '!m_impl->pipe.empty()' failed");
    }
    try {
        dispatcher.add(base::SharedPtr<base::SignalHandler>(), base::HUP);
        ADD_FAILURE() << "an empty handler was accepted";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion '!handler.empty()' failed");
    }
    // Before the first add there is nothing to wake; the flag still holds.
    dispatcher.shutdown();
    Journal journal;
    dispatcher.add(recorder("first", journal), base::HUP);
    // Returns at once because of the shutdown above; if it blocked, the child would never exit
    // with 0.
    dispatcher.run();
}

struct sigaction disposition(int signum)
{
    struct sigaction current;
    // A null new action only reads the current disposition.
    sigaction(signum, 0, &current);
    return current;
}

void dispositionsFollowTheHandlers()
{
    SignalDispatcher& dispatcher = SignalDispatcher::instance();
    Journal journal;
    base::SharedPtr<base::SignalHandler> handler = recorder("first", journal);

    // KILL is left alone (installing anything for it would fail).
    dispatcher.add(handler, base::HUP | base::KILL);
    struct sigaction hup = disposition(SIGHUP);
    EXPECT_NE(hup.sa_handler, SIG_DFL);
    EXPECT_NE(hup.sa_handler, SIG_IGN);
    // Without SA_RESTART, a signal interrupts the dispatcher's blocking read instead of the read
    // resuming.
    EXPECT_EQ(hup.sa_flags & SA_RESTART, 0) << "interrupted calls must not restart";
    dispatcher.remove(handler, base::HUP | base::KILL);
    // Removing the only handler for HUP puts the default disposition back.
    EXPECT_EQ(disposition(SIGHUP).sa_handler, SIG_DFL);

    dispatcher.ignore(base::USR1 | base::USR2);
    EXPECT_EQ(disposition(SIGUSR1).sa_handler, SIG_IGN);
    // Never registered, no handler at all: back to the default.
    dispatcher.remove(handler, base::USR1);
    EXPECT_EQ(disposition(SIGUSR1).sa_handler, SIG_DFL);
    EXPECT_EQ(disposition(SIGUSR2).sa_handler, SIG_IGN);

    // Another handler keeps the disposition.
    base::SharedPtr<base::SignalHandler> other = recorder("other", journal);
    dispatcher.add(handler, base::TERM);
    dispatcher.add(other, base::TERM);
    // other is still registered for TERM, so the installed disposition stays.
    dispatcher.remove(handler, base::TERM);
    EXPECT_NE(disposition(SIGTERM).sa_handler, SIG_DFL);
    // reset returns every signal to the default, including USR2, which was ignored.
    dispatcher.reset(base::SIGNAL_ALL);
    EXPECT_EQ(disposition(SIGTERM).sa_handler, SIG_DFL);
    EXPECT_EQ(disposition(SIGUSR2).sa_handler, SIG_DFL);
}

} // namespace

TEST(SignalDispatcherTest, SignalNames)
{
    const std::pair<base::Signal, const char*> names[] = {
        {base::HUP, "HUP"},   {base::INT, "INT"},   {base::QUIT, "QUIT"}, {base::KILL, "KILL"},
        {base::USR1, "USR1"}, {base::USR2, "USR2"}, {base::TERM, "TERM"},
    };
    for (const auto& name : names)
        EXPECT_EQ(base::toString(name.first), name.second);
    try {
        // 7 is not one of the listed signals, so toString fails its assertion.
        base::toString(static_cast<base::Signal>(7));
        FAIL() << "no text for an invalid signal";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "invalid signal");
    }
    // SIGNAL_ALL leaves out KILL, which cannot be caught.
    EXPECT_FALSE(base::SIGNAL_ALL.isSet(base::KILL));
    EXPECT_TRUE(base::SIGNAL_ALL.isSet(base::TERM));
}

TEST(SignalDispatcherTest, HandlersRunOnTheDispatcherThreadInRegistrationOrder)
{
    IN_CHILD(dispatchInRegistrationOrder());
}

TEST(SignalDispatcherTest, ShutdownFromAnotherThreadEndsRun)
{
    IN_CHILD(shutdownFromAnotherThread());
}

TEST(SignalDispatcherTest, MisuseAndShutdownBeforeTheFirstAdd)
{
    IN_CHILD(misuseAndEarlyShutdown());
}

TEST(SignalDispatcherTest, DispositionsFollowTheHandlers)
{
    IN_CHILD(dispositionsFollowTheHandlers());
}
