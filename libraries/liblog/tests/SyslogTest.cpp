/*
 * Tests the Syslog sink end to end. Each test forks a child that enters a private mount namespace
 * with the temporary directory bound over /dev, so the C library's /dev/log becomes a datagram
 * socket bound by the parent. The parent reads datagrams while the child logs, then checks each
 * one's leading priority and trailing "ident[pid]: text". When the namespace cannot be set up, the
 * child exits with SKIPPED and the test skips. A last test calls write() directly, outside any
 * child, to check the facility and level assertions.
 */
#include "liblog/posix/Syslog.h"

#include "libbase/Bindings.h"
#include "libdebug/Exception.h"
#include "liblog/Catalogue.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/Sections.h"
#include "TempDirectory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <syslog.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::log;
using tamrix::log::testing::TempDirectory;

namespace {

// Templates whose only placeholder is VAR_MESSAGE; only the ERROR one should pass the sink range
// used below.
TAMRIX_LOG_MESSAGE(INFO_SYSLOG_TEST, sections::LOG_SECTION_GENERAL, levels::INFO,
                   "info %(" + VAR_MESSAGE + ")");
TAMRIX_LOG_MESSAGE(ERROR_SYSLOG_TEST, sections::LOG_SECTION_GENERAL, levels::ERROR,
                   "error %(" + VAR_MESSAGE + ")");

// Child exit status reporting that the private /dev could not be set up, which the parent treats
// as a skip rather than a failure.
const int SKIPPED = 77;

// Writes the whole text with a single write() call. The /proc id map files need each map in one
// write.
bool writeFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return ok;
}

// In a child process of its own mount namespace, where /dev is the test's
// directory, so that the system log's socket /dev/log is the receiver.
bool enterPrivateDev(const std::string& dir)
{
    // As root, a new mount namespace is enough. Otherwise a user namespace maps the caller's uid
    // and gid to 0 so that the mounts are permitted, and setgroups has to be denied before gid_map
    // can be written.
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !writeFile("/proc/self/setgroups", "deny") ||
            !writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    // Making every mount private first keeps the bind over /dev from propagating to the parent's
    // namespace.
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(dir.c_str(), "/dev", nullptr, MS_BIND, nullptr) == 0;
}

// pid is the child's, and it appears in every datagram; datagrams are kept in arrival order.
struct Received {
    pid_t pid = 0;
    bool skipped = false;
    std::vector<std::string> datagrams;
};

// A datagram listener on <tmp>/log stands in for the system log; body runs in
// the child process.
Received runAgainstReceiver(const std::function<void()>& body)
{
    Received result;
    TempDirectory tmp;
    const int receiver = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string path = tmp.path() + "/log";
    // snprintf truncates a path too long for sun_path instead of writing past it.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    if (receiver < 0 ||
        ::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        ADD_FAILURE() << "cannot bind the receiver";
        return result;
    }

    // Flushes stdio buffers before forking so that pending output is not duplicated in the child.
    std::fflush(nullptr);
    result.pid = ::fork();
    if (result.pid == 0) {
        // Reports SKIPPED when the namespace cannot be set up, and 1 when body throws. _exit runs
        // no destructors, so the child never removes the parent's TempDirectory.
        if (!enterPrivateDev(tmp.path()))
            ::_exit(SKIPPED);
        try {
            body();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }

    // Read while the child writes: a datagram queue holds only a few. The
    // idle bound only stops a hung child; a loaded machine may be slow.
    int status = 0;
    bool ended = false;
    // idle counts only empty 100 ms polls while the child is alive, which bounds a hang at about
    // 30 s. Once the child has ended, the next empty poll ends the loop, so datagrams still queued
    // are read first.
    for (int idle = 0; idle < 300;) {
        pollfd p = {receiver, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) {
            char buffer[4096];
            // A datagram longer than 4096 bytes is truncated by recv.
            const ssize_t n = ::recv(receiver, buffer, sizeof(buffer), 0);
            if (n > 0)
                result.datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (ended)
            break;
        if (::waitpid(result.pid, &status, WNOHANG) == result.pid)
            ended = true;
        else
            ++idle;
    }
    if (!ended) {
        ::kill(result.pid, SIGKILL);
        ::waitpid(result.pid, &status, 0);
        ADD_FAILURE() << "the child did not end";
    }
    ::close(receiver);
    // Any outcome other than a clean exit 0, including the kill above, fails the test unless the
    // child reported SKIPPED.
    if (WIFEXITED(status) && WEXITSTATUS(status) == SKIPPED)
        result.skipped = true;
    else
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return result;
}

// "<PRI>Mmm dd hh:mm:ss ident[pid]: text": the priority value, or -1 when
// the datagram does not end in ident, pid and text.
int priorityOf(const std::string& datagram, const std::string& ident, pid_t pid,
               const std::string& text)
{
    // For example, ident "svtest3", pid 42 and text "t" give the tail "svtest3[42]: t".
    const std::string tail = ident + "[" + std::to_string(pid) + "]: " + text;
    if (datagram.size() < tail.size() || datagram[0] != '<' ||
        datagram.compare(datagram.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    // stoi reads the digits after '<' and stops at '>'.
    return std::stoi(datagram.substr(1));
}

SyslogConfig syslogConfig(const std::string& ident, SyslogFacility facility, uint32_t keepOpen = 0)
{
    SyslogConfig config;
    config.ident = ident;
    config.facility = facility;
    config.keepOpen = keepOpen;
    return config;
}

} // namespace

// A priority is the facility code times 8 plus the level, with EMERGENCY 0 up to DEBUG 7. For
// example, FACILITY_DAEMON with NOTICE gives 24 + 5 = 29.
TEST(SyslogTest, FacilityAndPriority)
{
    // The kernel facility (code 0) is left out: the C library puts its default
    // facility in place of 0.
    const struct {
        SyslogFacility facility;
        levels::Level level;
        int priority;
    } cases[] = {
        {FACILITY_MAIL, levels::EMERGENCY, 16 + 0},  {FACILITY_MAIL, levels::DEBUG, 16 + 7},
        {FACILITY_DAEMON, levels::NOTICE, 24 + 5},   {FACILITY_FTP, levels::INFO, 88 + 6},
        {FACILITY_AUTHPRIV, levels::ERROR, 80 + 3},  {FACILITY_UUCP, levels::WARNING, 64 + 4},
        {FACILITY_USER, levels::CRITICAL, 8 + 2},    {FACILITY_LPR, levels::ALERT, 48 + 1},
        {FACILITY_NEWS, levels::INFO, 56 + 6},       {FACILITY_SYSLOG, levels::INFO, 40 + 6},
        {FACILITY_LOCAL0, levels::INFO, 128 + 6},    {FACILITY_LOCAL1, levels::INFO, 136 + 6},
        {FACILITY_LOCAL2, levels::INFO, 144 + 6},    {FACILITY_LOCAL3, levels::DEBUG, 152 + 7},
        {FACILITY_LOCAL4, levels::INFO, 160 + 6},    {FACILITY_LOCAL5, levels::INFO, 168 + 6},
        {FACILITY_LOCAL6, levels::INFO, 176 + 6},    {FACILITY_LOCAL7, levels::ALERT, 184 + 1},
    };
    const std::size_t count = sizeof(cases) / sizeof(cases[0]);
    const Received r = runAgainstReceiver([&] {
        for (std::size_t i = 0; i < count; ++i) {
            // Each sink opens under its own ident; the text is never a format.
            Syslog sink(syslogConfig("svtest" + std::to_string(i), cases[i].facility));
            // The %, %s and %n in the text must arrive literally, which shows the text is never
            // used as a format.
            sink.log(cases[i].level, "100% %s %n " + std::to_string(i));
        }
    });
    if (r.skipped)
        GTEST_SKIP() << "no private mount namespace here";
    // One datagram per case, in the same order, so each index checks its own ident.
    ASSERT_EQ(r.datagrams.size(), count);
    for (std::size_t i = 0; i < count; ++i)
        EXPECT_EQ(priorityOf(r.datagrams[i], "svtest" + std::to_string(i), r.pid,
                             "100% %s %n " + std::to_string(i)),
                  cases[i].priority)
            << r.datagrams[i];
}

// The sink's range of WARNING..EMERGENCY drops INFO. ERROR arrives with its newline escaped and
// priority 16 (mail) + 3 = 19.
TEST(SyslogTest, LogFiltersAndEscapesBeforeTheSystemLog)
{
    LogConfig config(syslogConfig("sorvane", FACILITY_MAIL, 1));
    config.config.syslogs[0].range = Range(levels::WARNING, levels::EMERGENCY);
    config.messages.set(INFO_SYSLOG_TEST);
    config.messages.set(ERROR_SYSLOG_TEST);

    const Received r = runAgainstReceiver([&] {
        const Log log(config);
        base::Bindings b;
        b.set(VAR_MESSAGE, "two\nlines");
        log.log(INFO_SYSLOG_TEST, b);
        log.log(ERROR_SYSLOG_TEST, b);
    });
    if (r.skipped)
        GTEST_SKIP() << "no private mount namespace here";
    ASSERT_EQ(r.datagrams.size(), 1u);
    EXPECT_EQ(priorityOf(r.datagrams[0], "sorvane", r.pid, "error two\\nlines"), 16 + 3)
        << r.datagrams[0];
}

// With keepOpen set, a plain syslog() call after the sink is gone must still carry the sink's
// ident, even after the filler allocations reuse freed memory.
TEST(SyslogTest, IdentOutlivesASinkThatKeepsTheConnection)
{
    const Received r = runAgainstReceiver([&] {
        {
            Syslog sink(syslogConfig("kept-open-ident", FACILITY_LOCAL1, 1));
            sink.log(levels::NOTICE, "from the sink");
        }
        // Reuse the freed memory, then log past the sink.
        std::vector<std::string> filler(64, std::string(15, 'x'));
        ::syslog(LOG_LOCAL1 | LOG_NOTICE, "%s", "after the sink");
    });
    if (r.skipped)
        GTEST_SKIP() << "no private mount namespace here";
    ASSERT_EQ(r.datagrams.size(), 2u);
    EXPECT_EQ(priorityOf(r.datagrams[0], "kept-open-ident", r.pid, "from the sink"), 136 + 5);
    EXPECT_EQ(priorityOf(r.datagrams[1], "kept-open-ident", r.pid, "after the sink"), 136 + 5)
        << r.datagrams[1];
}

// write() checks the facility and the level itself and throws AssertionFailed with a message
// naming which one is invalid; facilities 4 and 19 and levels 8 and -1 are all rejected.
TEST(SyslogTest, InvalidFacilityOrLevelIsAnAssertion)
{
    const struct {
        int facility;
        int level;
        const char* message;
    } cases[] = {
        {4, levels::INFO, "invalid syslog facility"},
        {19, levels::INFO, "invalid syslog facility"},
        {FACILITY_MAIL, 8, "invalid loglevel"},
        {FACILITY_MAIL, -1, "invalid loglevel"},
    };
    for (const auto& c : cases) {
        Syslog sink(syslogConfig("x", static_cast<SyslogFacility>(c.facility)));
        try {
            sink.write(static_cast<levels::Level>(c.level), "never sent");
            ADD_FAILURE() << "no exception";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}
