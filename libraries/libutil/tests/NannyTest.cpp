// The supervisor, each run in a forked child that plays the supervisor:
// restart after a kill with its log line, no restart after a normal or a
// failed end, signals passed on, the pid file naming the supervisor, and
// the daemon stopped when its supervisor is killed.
#include "libutil/Nanny.h"

#include "ForkedChild.h"
#include "TestDaemon.h"
#include "libbase/ProcessFailed.h"
#include "libbase/tests/LambdaTask.h"
#include "libdebug/tests/MessageOf.h"
#include "liblog/Log.h"
#include "liblog/Sections.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "liblog/tests/TempDirectory.h"
#include "libutil/Daemon.h"
#include "libutil/DaemonConfig.h"
#include "libutil/InstanceLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::util;
using namespace tamrix::util::test;
using tamrix::debug::test::messageOf;
using tamrix::log::testing::TempDirectory;

namespace {

volatile sig_atomic_t g_hangup = 0;
volatile sig_atomic_t g_terminate = 0;

extern "C" void onSignal(int sig)
{
    if (sig == SIGHUP)
        g_hangup = 1;
    else
        g_terminate = 1;
}

const int FORWARDED[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2};

// A supervisor's children start with the actions it had: a test started in
// the background of a shell has SIGINT and SIGQUIT ignored, so each
// supervisor begins with the defaults, as a daemon started as usual does.
void defaultActions()
{
    for (int sig : FORWARDED)
        ::signal(sig, SIG_DFL);
}

void appendLine(const std::string& path, const std::string& line)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
    ::close(fd);
}

std::vector<std::vector<std::string>> linesOf(const std::string& path, const std::string& first)
{
    std::vector<std::vector<std::string>> found;
    std::istringstream in(contentOf(path));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> fields;
        std::string word;
        while (words >> word)
            fields.push_back(word);
        if (!fields.empty() && fields[0] == first)
            found.push_back(fields);
    }
    return found;
}

// Log lines go to a file, one per message.
class FileSink : public log::Sink {
public:
    explicit FileSink(const std::string& path)
        : log::Sink(log::SinkConfig(log::Range::ALL)), m_path(path)
    {
    }
    void check() override {}
    void write(log::levels::Level, const std::string& text) override { appendLine(m_path, text); }

private:
    std::string m_path;
};

enum Ending {
    WAIT_FOR_TERM,
    RETURN_AT_ONCE,
    THROW,
    // The first daemon sends the stop to its supervisor, then dies of
    // SIGKILL before the stop passed on to it can take effect: the stop
    // comes while the child is as good as dead.
    STOP_THEN_CRASH,
    // The first daemon sends the stop before it handles it, so the stop
    // passed on kills it. Later daemons wait for SIGTERM.
    STOP_UNHANDLED
};

// The supervisor: a daemon under nanny whose task writes "start <pid>
// <ppid> <pid file>", "hup <pid>" and "term <pid>" lines.
int supervise(const TempDirectory& tmp, Ending ending, int stop = SIGTERM)
{
    const std::string events = tmp.path() + "/events";
    const std::string pidfile = tmp.path() + "/daemon.pid";
    TestDaemon daemon;
    daemon.onLog = [&] {
        log::MessageCatalogue messages;
        messages.set(LOG_DAEMON_TERMINATED);
        log::SectionCatalogue sections;
        sections.set(log::sections::LOG_SECTION_GENERAL);
        return log::Log(base::SharedPtr<log::Sink>(new FileSink(tmp.path() + "/log")), messages,
                        sections);
    };
    daemon.onRun = [&] {
        const bool first = !exists(events);
        // Handled before the start is written, since the test signals the
        // daemon as soon as it reads that.
        if (!(first && ending == STOP_UNHANDLED)) {
            struct sigaction action = {};
            action.sa_handler = onSignal;
            ::sigaction(SIGHUP, &action, nullptr);
            ::sigaction(SIGTERM, &action, nullptr);
        }
        std::string content = contentOf(pidfile);
        if (!content.empty() && content.back() == '\n')
            content.pop_back();
        const std::string pid = std::to_string(::getpid());
        appendLine(events, "start " + pid + " " + std::to_string(::getppid()) + " " + content);
        if (first && ending == STOP_THEN_CRASH) {
            sigset_t held;
            ::sigemptyset(&held);
            ::sigaddset(&held, stop);
            ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
            ::kill(::getppid(), stop);
            ::raise(SIGKILL);
        }
        if (first && ending == STOP_UNHANDLED) {
            ::kill(::getppid(), stop);
            ::sleep(60);
            return;
        }
        if (ending == THROW)
            throw std::runtime_error("the daemon failed");
        if (ending == RETURN_AT_ONCE)
            return;
        // At most a minute; the test ends it long before.
        for (int k = 0; k < 3000; ++k) {
            if (g_hangup) {
                g_hangup = 0;
                appendLine(events, "hup " + pid);
            }
            if (g_terminate) {
                appendLine(events, "term " + pid);
                return;
            }
            ::usleep(20000);
        }
    };
    DaemonConfig config;
    config.pidFile = pidfile;
    config.nanny = true;
    defaultActions();
    try {
        // Taken before the start-up, as a daemon takes it.
        InstanceLock lock(tmp.path() + "/daemon.lock");
        daemon.start(config);
    } catch (const base::ProcessFailed& failure) {
        return 10 + failure.status().exitCode;
    }
    return 0;
}

} // namespace

TEST(NannyTest, RestartsAKilledDaemonAndPassesSignalsOn)
{
    TempDirectory tmp;
    const std::string events = tmp.path() + "/events";
    Child supervisor([&] { return supervise(tmp, WAIT_FOR_TERM); });
    const std::string self = std::to_string(supervisor.pid());

    ASSERT_TRUE(waitUntil([&] { return linesOf(events, "start").size() == 1; }, 30));
    const std::vector<std::string> first = linesOf(events, "start")[0];
    ASSERT_EQ(first.size(), 4u);
    // The pid file names the supervisor, the daemon's parent.
    EXPECT_EQ(first[2], self);
    EXPECT_EQ(first[3], self);

    ASSERT_EQ(::kill(supervisor.pid(), SIGHUP), 0);
    EXPECT_TRUE(waitUntil([&] { return linesOf(events, "hup").size() == 1; }, 30));
    EXPECT_EQ(linesOf(events, "hup")[0][1], first[1]);
    EXPECT_FALSE(exists(tmp.path() + "/log"));

    // The lock names the supervisor, which keeps it while its daemon is
    // started again.
    const std::string lockfile = tmp.path() + "/daemon.lock";
    const std::string held = "another instance (process " + self + ") holds the lock file '" + lockfile + "'";
    EXPECT_EQ(messageOf([&] { InstanceLock second(lockfile); }), held);
    ASSERT_EQ(::kill(std::stoi(first[1]), SIGKILL), 0);
    ASSERT_TRUE(waitUntil([&] { return linesOf(events, "start").size() == 2; }, 30));
    const std::vector<std::string> second = linesOf(events, "start")[1];
    EXPECT_NE(second[1], first[1]);
    EXPECT_EQ(second[2], self);
    EXPECT_EQ(contentOf(tmp.path() + "/log"), "Daemon terminated by signal 9\n");
    EXPECT_EQ(messageOf([&] { InstanceLock second(lockfile); }), held);

    ASSERT_EQ(::kill(supervisor.pid(), SIGTERM), 0);
    EXPECT_TRUE(waitUntil([&] { return linesOf(events, "term").size() == 1; }, 30));
    const int status = supervisor.wait(30);
    EXPECT_TRUE(exitedWith(status, 0)) << "status " << status;
    EXPECT_EQ(linesOf(events, "term")[0][1], second[1]);
    EXPECT_EQ(linesOf(events, "start").size(), 2u);
    EXPECT_FALSE(exists(tmp.path() + "/daemon.pid"));
}

// A stop that reaches the supervisor when its daemon is dying anyway is not
// lost: however the daemon then ends, no new one is started, and the
// start-up ends normally, without its pid file.
TEST(NannyTest, AStopEndsTheSupervisionWhateverKillsTheDaemon)
{
    const struct {
        Ending ending;
        int stop;
        const char* log;
    } cases[] = {
        {STOP_THEN_CRASH, SIGTERM, "Daemon terminated by signal 9\n"},
        {STOP_THEN_CRASH, SIGINT, "Daemon terminated by signal 9\n"},
        {STOP_UNHANDLED, SIGTERM, "Daemon terminated by signal 15\n"},
        {STOP_UNHANDLED, SIGINT, "Daemon terminated by signal 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ending " + std::to_string(c.ending) + ", signal " + std::to_string(c.stop));
        TempDirectory tmp;
        Child supervisor([&] { return supervise(tmp, c.ending, c.stop); });
        const int status = supervisor.wait(30);
        EXPECT_TRUE(exitedWith(status, 0)) << "status " << status;
        EXPECT_EQ(linesOf(tmp.path() + "/events", "start").size(), 1u);
        EXPECT_FALSE(exists(tmp.path() + "/daemon.pid"));
        EXPECT_EQ(contentOf(tmp.path() + "/log"), c.log);
    }
}

// Killed outright, the supervisor can pass nothing on; its child must not
// serve on unsupervised, so it gets the normal stop.
TEST(NannyTest, AKilledSupervisorStopsItsDaemon)
{
    TempDirectory tmp;
    const std::string events = tmp.path() + "/events";
    Child supervisor([&] { return supervise(tmp, WAIT_FOR_TERM); });
    ASSERT_TRUE(waitUntil([&] { return linesOf(events, "start").size() == 1; }, 30));
    const std::string daemon = linesOf(events, "start")[0][1];

    ASSERT_EQ(::kill(supervisor.pid(), SIGKILL), 0);
    const int status = supervisor.wait(30);
    EXPECT_TRUE(status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_TRUE(waitUntil([&] { return linesOf(events, "term").size() == 1; }, 30));
    EXPECT_EQ(linesOf(events, "term")[0][1], daemon);
}

TEST(NannyTest, NoRestartAfterAnEndWithoutSignal)
{
    const struct {
        Ending ending;
        int exitCode;     // of the supervisor
        bool pidfileStays;
    } cases[] = {
        {RETURN_AT_ONCE, 0, false},
        // The failed child's status ends the start-up: 10 + exit code 1.
        {THROW, 11, true},
    };
    for (const auto& c : cases) {
        TempDirectory tmp;
        Child supervisor([&] { return supervise(tmp, c.ending); });
        const int status = supervisor.wait(60);
        EXPECT_TRUE(exitedWith(status, c.exitCode)) << "status " << status;
        EXPECT_EQ(linesOf(tmp.path() + "/events", "start").size(), 1u);
        EXPECT_EQ(exists(tmp.path() + "/daemon.pid"), c.pidfileStays);
        EXPECT_FALSE(exists(tmp.path() + "/log"));
    }
}

TEST(NannyTest, RestartRuleOfThePlainSupervisor)
{
    // The task kills itself twice and returns the third time; a subclass
    // may refuse restarts.
    class Counting : public Nanny {
    public:
        Counting(const base::SharedPtr<base::Task>& task, int limit) : Nanny(task), m_limit(limit) {}
        bool restart(const base::ExitStatus& status) override
        {
            return Nanny::restart(status) && --m_limit > 0;
        }

    private:
        int m_limit;
    };
    const struct {
        int limit;
        int exitCode;
        std::size_t runs;
    } cases[] = {{10, 0, 3u}, {1, 2, 1u}};
    for (const auto& c : cases) {
        TempDirectory tmp;
        const std::string runs = tmp.path() + "/runs";
        Child supervisor([&] {
            Counting nanny(base::test::task([&] {
                               appendLine(runs, "run");
                               if (linesOf(runs, "run").size() < 3)
                                   ::raise(SIGKILL);
                           }),
                           c.limit);
            try {
                nanny.run();
            } catch (const base::ProcessFailed& failure) {
                return failure.status().signal == SIGKILL ? 2 : 3;
            }
            return 0;
        });
        const int status = supervisor.wait(60);
        EXPECT_TRUE(exitedWith(status, c.exitCode)) << "status " << status;
        EXPECT_EQ(linesOf(runs, "run").size(), c.runs);
    }
}

// Between two children the supervisor is held in restart(), and one of the
// six signals is sent to it there: none of them kills it. A stop means no
// new child; any other is dropped, not passed on into the next child (whose
// default action would end it and ask for a third). Every child starts with
// the default actions and none of the six blocked.
TEST(NannyTest, NoSignalKillsTheSupervisorBetweenTwoChildren)
{
    class Holding : public Nanny {
    public:
        Holding(const base::SharedPtr<base::Task>& task, const std::string& dir)
            : Nanny(task), m_dir(dir)
        {
        }
        bool restart(const base::ExitStatus& status) override
        {
            appendLine(m_dir + "/window", "window");
            waitUntil([&] { return exists(m_dir + "/go"); }, 30);
            return Nanny::restart(status);
        }

    private:
        std::string m_dir;
    };
    const struct {
        int sig;
        std::size_t runs;
    } cases[] = {
        {SIGTERM, 1u}, {SIGINT, 1u}, {SIGHUP, 2u}, {SIGQUIT, 2u}, {SIGUSR1, 2u}, {SIGUSR2, 2u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("signal " + std::to_string(c.sig));
        TempDirectory tmp;
        const std::string runs = tmp.path() + "/runs";
        Child supervisor([&] {
            defaultActions();
            Holding nanny(base::test::task([&] {
                              bool clean = true;
                              sigset_t mask;
                              ::pthread_sigmask(SIG_SETMASK, nullptr, &mask);
                              for (int sig : FORWARDED) {
                                  struct sigaction action = {};
                                  ::sigaction(sig, nullptr, &action);
                                  clean = clean && action.sa_handler == SIG_DFL &&
                                          !::sigismember(&mask, sig);
                              }
                              appendLine(runs, clean ? "run clean" : "run inherited");
                              if (linesOf(runs, "run").size() == 1)
                                  ::raise(SIGKILL);
                          }),
                          tmp.path());
            nanny.run();
            return 0;
        });
        ASSERT_TRUE(waitUntil([&] { return exists(tmp.path() + "/window"); }, 30));
        ASSERT_EQ(::kill(supervisor.pid(), c.sig), 0);
        writeText(tmp.path() + "/go", "");
        const int status = supervisor.wait(30);
        EXPECT_TRUE(exitedWith(status, 0)) << "status " << status;
        const std::vector<std::vector<std::string>> started = linesOf(runs, "run");
        EXPECT_EQ(started.size(), c.runs);
        for (const std::vector<std::string>& run : started)
            EXPECT_EQ(run[1], "clean");
    }
}
