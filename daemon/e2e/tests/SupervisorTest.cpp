// The daemon under its supervisor, as an operator starts it
// (--daemonize --nanny): a second start on the same port fails with an
// error that names the address; the supervisor killed outright takes its
// worker with it, so that the port comes free and a new start succeeds; a
// stop sent just after the worker was killed ends the supervisor.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

// Generous for a loaded machine: a start reads the configuration and opens
// its ports, a stop drains nothing here.
constexpr double SUPERVISOR_SECONDS = 60.0;

struct ProcessState {
    bool exists = false;
    char state = '?';
    pid_t parent = 0;
};

// From /proc/<pid>/stat: the fields after the command name, which may
// itself hold blanks and parentheses.
ProcessState stateOf(pid_t pid)
{
    ProcessState result;
    const std::string text = readWholeFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = text.rfind(')');
    if (end == std::string::npos || end + 4 >= text.size())
        return result;
    result.exists = true;
    result.state = text[end + 2];
    result.parent = static_cast<pid_t>(std::strtol(text.c_str() + end + 4, nullptr, 10));
    return result;
}

// A zombie has let go of everything it held; only its parent's wait is due.
bool running(pid_t pid)
{
    const ProcessState state = stateOf(pid);
    return state.exists && state.state != 'Z';
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const std::string& name : directoryEntries("/proc")) {
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(name));
        if (stateOf(pid).parent == parent && running(pid))
            children.push_back(pid);
    }
    return children;
}

bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    return test::PythonPeer::waitUntil(condition, seconds);
}

// The processes of one daemonised start, killed on every way out of the
// test; only while they still run this configuration, since a pid may have
// been taken by another process since.
class DaemonisedStart {
public:
    explicit DaemonisedStart(const std::string& configText) : m_dir("sorvane-e2e-nanny")
    {
        m_dir.write("sorvane.conf", configText);
        (void)::mkdir(m_dir.path("var").c_str(), 0700);
    }

    ~DaemonisedStart()
    {
        for (pid_t pid : m_seen)
            if (ours(pid))
                ::kill(pid, SIGKILL);
    }

    DaemonisedStart(const DaemonisedStart&) = delete;
    DaemonisedStart& operator=(const DaemonisedStart&) = delete;

    test::CommandResult run(const std::vector<std::string>& arguments) const
    {
        std::vector<std::string> argv{TAMRIX_E2E_SORVANE, "--config", m_dir.path("sorvane.conf"), "-w",
                                      m_dir.path("var"), "--pidfile", m_dir.path("var/sorvane.pid"),
                                      "--log-file", "INFO:" + m_dir.path("sorvane.log")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return test::runCommand(argv, std::string(), SUPERVISOR_SECONDS);
    }

    pid_t pidFromFile() const
    {
        const long value = std::strtol(readWholeFile(m_dir.path("var/sorvane.pid")).c_str(), nullptr, 10);
        return value > 0 ? static_cast<pid_t>(value) : 0;
    }

    std::string lockFileText() const { return readWholeFile(m_dir.path("var/sorvane.lock")); }

    bool ours(pid_t pid) const
    {
        return running(pid) && readWholeFile("/proc/" + std::to_string(pid) + "/cmdline")
                                       .find(m_dir.path("sorvane.conf")) != std::string::npos;
    }

    // Whether any process still runs this configuration.
    bool anyRunning() const
    {
        for (const std::string& name : directoryEntries("/proc"))
            if (name.find_first_not_of("0123456789") == std::string::npos &&
                ours(static_cast<pid_t>(std::stol(name))))
                return true;
        return false;
    }

    bool pidFileExists() const { return ::access(m_dir.path("var/sorvane.pid").c_str(), F_OK) == 0; }
    void remember(pid_t pid) { m_seen.push_back(pid); }
    std::string log() const { return readWholeFile(m_dir.path("sorvane.log")); }

private:
    base::test::TempDir m_dir;
    std::vector<pid_t> m_seen;
};

// Starts with --daemonize --nanny and waits for the supervisor named by the
// pid file, its one worker and the worker's greeting; both are remembered
// for the clean-up.
::testing::AssertionResult startSupervised(DaemonisedStart& start, const Ports& ports,
                                           pid_t& supervisor, pid_t& worker)
{
    const test::CommandResult started = start.run({"--daemonize", "--nanny"});
    if (started.status != 0)
        return ::testing::AssertionFailure() << "the start failed: " << started.output;
    supervisor = 0;
    if (!waitUntil(
            [&] {
                supervisor = start.pidFromFile();
                return supervisor != 0 && start.ours(supervisor);
            },
            SUPERVISOR_SECONDS))
        return ::testing::AssertionFailure() << "no supervisor\n" << start.log();
    start.remember(supervisor);
    worker = 0;
    if (!waitUntil(
            [&] {
                const std::vector<pid_t> children = childrenOf(supervisor);
                worker = children.size() == 1 ? children.front() : 0;
                return worker != 0 && start.ours(worker);
            },
            SUPERVISOR_SECONDS))
        return ::testing::AssertionFailure() << "no worker\n" << start.log();
    start.remember(worker);
    if (!waitUntil([&] { return RawClient(ports.smtp).code(5.0) == 220; }, SUPERVISOR_SECONDS))
        return ::testing::AssertionFailure() << "no greeting\n" << start.log();
    return ::testing::AssertionSuccess();
}

TEST(SupervisorTest, AKilledSupervisorTakesItsWorkerAlong)
{
    Ports ports = freePortsRelayingTo(freeLoopbackPort());
    const std::string configText = shippedConfigWith(ports);
    DaemonisedStart first(configText);
    pid_t supervisor = 0;
    pid_t worker = 0;
    ASSERT_TRUE(startSupervised(first, ports, supervisor, worker));
    // The lock taken before detaching names the process that went on, as
    // the pid file does.
    EXPECT_EQ(std::to_string(supervisor) + "\n", first.lockFileText());

    // A second start on the same SMTP port (its SNMP port differs) fails
    // and says which address is taken.
    Ports other = ports;
    other.snmp = freeLoopbackPort();
    DaemonisedStart second(shippedConfigWith(other));
    const test::CommandResult refused = second.run({"--no-daemonize"});
    EXPECT_EQ(1, refused.status);
    EXPECT_EQ("SMTP server cannot listen on 127.0.0.1:" + std::to_string(ports.smtp) +
                  ": bind: Address already in use\n",
              refused.output);

    ASSERT_EQ(0, ::kill(supervisor, SIGKILL));
    EXPECT_TRUE(waitUntil([&] { return !running(worker); }, SUPERVISOR_SECONDS))
        << "the worker serves on without its supervisor\n"
        << first.log();

    // The ports are free again: the usual start in the foreground succeeds.
    Daemon restarted(configText, ports.smtp);
    EXPECT_TRUE(restarted.start()) << restarted.failure();
}

// What a service manager's stop does when the worker has just crashed: the
// worker is killed, and the stop reaches the supervisor before it has
// noticed. It must not start a new worker and serve on.
TEST(SupervisorTest, AStopJustAfterTheWorkerDiedEndsTheSupervisor)
{
    Ports ports = freePortsRelayingTo(freeLoopbackPort());
    DaemonisedStart start(shippedConfigWith(ports));
    pid_t supervisor = 0;
    pid_t worker = 0;
    ASSERT_TRUE(startSupervised(start, ports, supervisor, worker));

    ASSERT_EQ(0, ::kill(worker, SIGKILL));
    ASSERT_EQ(0, ::kill(supervisor, SIGTERM));
    EXPECT_TRUE(waitUntil([&] { return !running(supervisor); }, SUPERVISOR_SECONDS))
        << "the supervisor runs on\n"
        << start.log();
    // Removed only when the supervisor returned normally.
    EXPECT_FALSE(start.pidFileExists()) << start.log();
    EXPECT_NE(std::string::npos, start.log().find("Daemon terminated by signal 9")) << start.log();
    EXPECT_TRUE(waitUntil([&] { return !start.anyRunning(); }, SUPERVISOR_SECONDS))
        << "a worker serves on\n"
        << start.log();
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
