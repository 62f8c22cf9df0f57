// The daemon's DNS checks end to end: swaks -> sorvane -> sink with the
// DNS blacklist and SPF subsections on. The daemon asks the name servers of
// /etc/resolv.conf at port 53, so the test runs where that is safe: a child
// with a network namespace of its own (loopback only), and there the first
// process of a PID namespace with a private mount namespace, in which a
// resolv.conf naming 127.0.0.1 covers the host's. dnsmasq answers on
// 127.0.0.1:53 (the senders' SPF records, and the blacklist zone forwarded
// to rbldnsd); the daemon, the sink and swaks are all started in there.
// When that first process ends, or the child above it is killed, the
// kernel ends whatever is left in its PID namespace: nothing outlives the
// test, which the test checks by looking for processes still in its
// network namespace that were started with its TMPDIR.
#include "E2eSupport.h"

#include "libbase/tests/support/NetworkNamespace.h"
#include "libdns/tests/Dnsmasq.h"
#include "libdns/tests/Rbldnsd.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

// A report that starts with this is no failure: something the test needs
// is missing here, and the test skips with the rest of the text.
const std::string DNSCHECK_SKIP = "skip: ";
const char* const DNSCHECK_ZONE = "bl.test";
// Where /etc/resolv.conf in the test's namespaces points the daemon.
constexpr std::uint16_t DNSCHECK_NAME_SERVER_PORT = 53;
// Starting python, dnsmasq, rbldnsd and the daemon on a loaded machine;
// with the leftover check after it, within the time CTest gives a test.
constexpr int DNSCHECK_TIME_LIMIT_SECONDS = 100;
// The kernel ends a PID namespace's processes once its first one is gone;
// on a loaded machine that takes a moment.
constexpr double DNSCHECK_LEFTOVER_SECONDS = 10.0;

bool dnsCheckHas(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The arguments of dnsmasq on 127.0.0.1:53, the only name server the
// daemon knows there: the records given, NXDOMAIN for other names under
// .test, and questions for the blacklist zone passed on to rbldnsd.
std::vector<std::string> dnsCheckNameServerArguments(std::uint16_t blacklistPort,
                                                     const std::vector<std::string>& records)
{
    std::vector<std::string> arguments = {"--local=/test/", "--server=/" + std::string(DNSCHECK_ZONE) +
                                                                "/127.0.0.1#" + std::to_string(blacklistPort)};
    arguments.insert(arguments.end(), records.begin(), records.end());
    return arguments;
}

// Keeps its own directory, where the child started by run() leaves its
// pid and the name of its network namespace, and the body its report. The
// temporary directories made in the child lie in there too: a killed
// process removes none of its own. The programs the child starts inherit
// TMPDIR naming that directory, which tells them from those of another
// test whose network namespace got the same number once this one's ended.
class DnsCheckIsolation {
public:
    DnsCheckIsolation() : m_dir("sorvane-e2e-dnscheck")
    {
        // Open to rbldnsd, which serves as nobody from a directory in there.
        ::mkdir(temporaryDir().c_str(), 0711);
        ::chmod(m_dir.path().c_str(), 0711);
    }

    test::NamespaceOutcome run(const std::function<std::string()>& body, std::string* failure)
    {
        const std::string record = m_dir.path("child");
        const std::string report = m_dir.path("report");
        const std::string temporary = temporaryDir();
        return test::runInNetworkNamespace(
            [&body, &record, &report, &temporary]() -> std::string {
                std::ofstream(record) << ::getpid() << "\n" << namespaceOf("self") << "\n";
                ::setenv("TMPDIR", temporary.c_str(), 1);
                return inOwnNamespaces(body, report);
            },
            failure, DNSCHECK_TIME_LIMIT_SECONDS);
    }

    const base::test::TempDir& dir() const { return m_dir; }

    pid_t childPid() const { return static_cast<pid_t>(std::atol(readWholeFile(m_dir.path("child")).c_str())); }

    // The programs the child started that are still in its network
    // namespace once the time is up ("<pid> <command line>" each), empty
    // when none is. Those found are killed, so that a failing test leaves
    // nothing behind either. Forks of this test that did not exec (the
    // child, the first process of its PID namespace) keep the environment
    // the test was started with and are not seen; the first process ends
    // with the child, and were it to stay, the programs it started would
    // show it.
    std::string leftovers() const
    {
        const std::string record = readWholeFile(m_dir.path("child"));
        const std::string::size_type line = record.find('\n');
        const std::string network = line == std::string::npos ? std::string() : record.substr(line + 1);
        if (network.size() < 2)
            return "the child left no record of its network namespace";
        const std::string wanted = network.substr(0, network.size() - 1);
        std::string found;
        test::PythonPeer::waitUntil(
            [&] {
                found.clear();
                for (const std::string& pid : directoryEntries("/proc")) {
                    if (pid.find_first_not_of("0123456789") == std::string::npos && namespaceOf(pid) == wanted &&
                        startedHere(pid)) {
                        std::string command = readWholeFile("/proc/" + pid + "/cmdline");
                        std::replace(command.begin(), command.end(), '\0', ' ');
                        found += pid + " " + command + "\n";
                    }
                }
                return found.empty();
            },
            DNSCHECK_LEFTOVER_SECONDS, 0.05);
        std::istringstream lines(found);
        for (pid_t pid = 0; lines >> pid; lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n'))
            ::kill(pid, SIGKILL);
        return found;
    }

private:
    // The environment a process was started with holds the TMPDIR the
    // child set before it started anything.
    bool startedHere(const std::string& pid) const
    {
        const std::string environment = readWholeFile("/proc/" + pid + "/environ");
        const std::string marker = "TMPDIR=" + temporaryDir() + '\0';
        return environment.compare(0, marker.size(), marker) == 0 ||
               environment.find('\0' + marker) != std::string::npos;
    }

    std::string temporaryDir() const { return m_dir.path("tmp"); }

    static std::string namespaceOf(const std::string& pid)
    {
        char link[64];
        const ssize_t length = ::readlink(("/proc/" + pid + "/ns/net").c_str(), link, sizeof link);
        return length > 0 ? std::string(link, static_cast<std::size_t>(length)) : std::string();
    }

    // In the child with the network namespace: runs the body as the first
    // process of a new PID namespace, which dies with this child, and
    // returns what the body reported in the file.
    static std::string inOwnNamespaces(const std::function<std::string()>& body, const std::string& report)
    {
        if (::unshare(CLONE_NEWNS | CLONE_NEWPID) != 0)
            return DNSCHECK_SKIP + "no mount and PID namespaces may be created here: " + std::strerror(errno);
        const pid_t first = ::fork();
        if (first < 0)
            return std::string("fork: ") + std::strerror(errno);
        if (first == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            std::ofstream(report) << asFirstProcess(body);
            ::_exit(0);
        }
        // Bounded by the time limit of the child, which takes this
        // namespace with it.
        int status = 0;
        while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return "the test body ended abnormally";
        return readWholeFile(report);
    }

    // The mounts are this namespace's own: /proc shows its PIDs (the
    // daemon's pid file names one of them), /etc/resolv.conf names
    // 127.0.0.1 only.
    static std::string asFirstProcess(const std::function<std::string()>& body)
    {
        try {
            const base::test::TempDir scratch("sorvane-e2e-resolv");
            const std::string resolvConf = scratch.write("resolv.conf", "nameserver 127.0.0.1\n");
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0 ||
                ::mount(resolvConf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
                return DNSCHECK_SKIP + "the mounts of the test's own namespace failed: " + std::strerror(errno);
            // Port 53 open to dnsmasq as any user: in a user namespace of
            // its own the test is no root, and its programs have no
            // privileges.
            std::ofstream("/proc/sys/net/ipv4/ip_unprivileged_port_start") << "53\n";
            return body();
        } catch (const std::exception& e) {
            return std::string("exception: ") + e.what();
        }
    }

    base::test::TempDir m_dir;
};

// Why the test cannot run here (the namespaces or a peer are missing), to
// skip it; empty when it ran. Processes left behind fail the test on every
// path that started any.
std::string dnsCheckSkipReason(const DnsCheckIsolation& isolation, test::NamespaceOutcome outcome,
                               const std::string& failure)
{
    if (outcome == test::NAMESPACE_UNAVAILABLE)
        return "no network namespace may be created here";
    EXPECT_EQ("", isolation.leftovers()) << "processes outlived the test";
    return failure.compare(0, DNSCHECK_SKIP.size(), DNSCHECK_SKIP) == 0 ? failure.substr(DNSCHECK_SKIP.size())
                                                                       : std::string();
}

// The shipped configuration with one blacklist zone (a listing counts 1,
// the default refusal score), a refusal text of its own, and the SPF check
// on.
std::string dnsCheckConfig(const Ports& ports)
{
    const std::string checks = std::string("  <messages>\n"
                                           "    acl-connect-denied \"%(peer-ip) is listed here\"\n"
                                           "  </messages>\n"
                                           "  <dnsbl>\n"
                                           "    <blacklist>\n"
                                           "      zone ") +
                               DNSCHECK_ZONE +
                               "\n"
                               "    </blacklist>\n"
                               "  </dnsbl>\n"
                               "  <spf>\n"
                               "    enable yes\n"
                               "  </spf>\n";
    std::string text = shippedConfigWith(ports);
    text.insert(text.find("</smtpserver>"), checks);
    return text;
}

// 127.0.0.2 is listed; fail.test publishes -all with an explanation that
// names the client, pass.test lets in 127.0.0.1.
const std::vector<std::pair<std::string, std::string>> DNSCHECK_LISTINGS = {
    {DNSCHECK_ZONE, ":127.0.0.2:\n127.0.0.2\n"}};
const std::vector<std::string> DNSCHECK_RECORDS = {"--txt-record=fail.test,v=spf1 -all exp=why.fail.test",
                                                   "--txt-record=why.fail.test,%{i} may not send for %{d}",
                                                   "--txt-record=pass.test,v=spf1 ip4:127.0.0.1 -all"};

std::string dnsChecksRoad()
{
    dns::test::Rbldnsd rbldnsd(DNSCHECK_LISTINGS);
    if (!rbldnsd.started())
        return DNSCHECK_SKIP + rbldnsd.failure();
    const dns::test::Dnsmasq nameServer(dnsCheckNameServerArguments(rbldnsd.port(), DNSCHECK_RECORDS),
                                        DNSCHECK_NAME_SERVER_PORT);
    if (!nameServer.started())
        return DNSCHECK_SKIP + nameServer.failure();
    const Sink sink;
    if (!sink.started())
        return DNSCHECK_SKIP + sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(dnsCheckConfig(ports), ports.smtp);
    if (!daemon.start())
        return daemon.failure();

    std::string failures;
    const auto expect = [&failures](bool holds, const std::string& what, const std::string& detail) {
        if (!holds)
            failures += what + ":\n" + detail + "\n";
    };
    const std::vector<std::string> envelope = {"--helo", "client.test", "--to", "bob@example.test"};
    const auto send = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> all = envelope;
        all.insert(all.end(), arguments.begin(), arguments.end());
        return swaks(ports.smtp, all);
    };

    const test::CommandResult listed = send({"--local-interface", "127.0.0.2", "--from", "a@pass.test"});
    expect(listed.status != 0 && dnsCheckHas(listed.output, "<** 550 127.0.0.2 is listed here"), "the listed client",
           listed.output);
    const test::CommandResult failing = send({"--from", "a@fail.test"});
    expect(failing.status != 0 &&
               dnsCheckHas(failing.output, "<** 550 The domain 'fail.test' explains: 127.0.0.1 may not send for "
                                           "fail.test"),
           "the sender whose SPF record fails", failing.output);
    const test::CommandResult passing = send({"--from", "a@pass.test", "--header", "Subject: passes both"});
    expect(passing.status == 0, "the unlisted client with a passing sender", passing.output);

    // The refused ones ended before DATA: the one mail there is the last.
    sink.waitForMails(1, 20.0);
    const std::vector<std::string> mails = sink.mails();
    expect(mails.size() == 1 && dnsCheckHas(mails[0], "X-Sink-From: a@pass.test\r\n") &&
               dnsCheckHas(mails[0], "Subject: passes both"),
           "the sink's mails (" + std::to_string(mails.size()) + ")", mails.empty() ? "" : mails[0]);
    // The unlisted client was asked about too, through dnsmasq.
    expect(rbldnsd.queries("1.0.0.127." + std::string(DNSCHECK_ZONE)) >= 1, "rbldnsd's log",
           "no question for 127.0.0.1");
    const std::string log = daemon.output();
    expect(dnsCheckHas(log, "Dns blacklist rejected 127.0.0.2 with score 1 in zones bl.test") &&
               dnsCheckHas(log, "SPF mailfrom denied for <a@fail.test>"),
           "the daemon's log", log);
    return failures;
}

// A listed client gets the configured refusal, a sender whose domain's
// SPF record fails gets the published explanation, and an unlisted client
// with a passing sender reaches the sink; one daemon for all three.
TEST(DnsCheckTest, BlacklistedClientAndFailingSpfAreRefused)
{
    DnsCheckIsolation isolation;
    std::string failure;
    const test::NamespaceOutcome outcome = isolation.run(dnsChecksRoad, &failure);
    const std::string skip = dnsCheckSkipReason(isolation, outcome, failure);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_EQ(test::NAMESPACE_PASSED, outcome) << failure;
}

// The child killed while the daemon and its peers run, as its time limit
// would: none of them outlives it.
TEST(DnsCheckTest, NothingOutlivesAKilledChild)
{
    DnsCheckIsolation isolation;
    const std::string started = isolation.dir().path("started");
    const auto body = [&started]() -> std::string {
        const dns::test::Rbldnsd rbldnsd(DNSCHECK_LISTINGS);
        if (!rbldnsd.started())
            return DNSCHECK_SKIP + rbldnsd.failure();
        const dns::test::Dnsmasq nameServer(dnsCheckNameServerArguments(rbldnsd.port(), DNSCHECK_RECORDS),
                                            DNSCHECK_NAME_SERVER_PORT);
        if (!nameServer.started())
            return DNSCHECK_SKIP + nameServer.failure();
        const Ports ports = freePortsRelayingTo(freeLoopbackPort());
        Daemon daemon(dnsCheckConfig(ports), ports.smtp);
        if (!daemon.start())
            return daemon.failure();
        std::ofstream(started) << "yes\n";
        // Far beyond the child's time limit: should this process outlive
        // the child, the test finds it.
        std::this_thread::sleep_for(std::chrono::seconds(10 * DNSCHECK_TIME_LIMIT_SECONDS));
        return "the child was not killed";
    };
    // A thread of its own: run() waits for the child.
    std::atomic<bool> ended{false};
    std::atomic<bool> killed{false};
    std::thread killer([&] {
        if (test::PythonPeer::waitUntil([&] { return ended || ::access(started.c_str(), F_OK) == 0; },
                                        DNSCHECK_TIME_LIMIT_SECONDS, 0.05) &&
            !ended)
            killed = ::kill(isolation.childPid(), SIGKILL) == 0;
    });
    std::string failure;
    const test::NamespaceOutcome outcome = isolation.run(body, &failure);
    ended = true;
    killer.join();
    const std::string skip = dnsCheckSkipReason(isolation, outcome, failure);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    EXPECT_TRUE(killed) << failure;
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
