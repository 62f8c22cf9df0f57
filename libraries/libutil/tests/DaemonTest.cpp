// The Unix start-up: the pid file (safe open, content, removal), the
// failure texts of its steps, and, as root in forked children, the root
// change, the identity change, detaching and syslog inside the new root.
#include "libutil/Daemon.h"

#include "ForkedChild.h"
#include "TestDaemon.h"
#include "libdebug/tests/MessageOf.h"
#include "liblog/posix/Syslog.h"
#include "liblog/tests/TempDirectory.h"
#include "libutil/DaemonConfig.h"
#include "libutil/InstanceLock.h"
#include "libutil/Unix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tamrix;
using namespace tamrix::util;
using namespace tamrix::util::test;
using tamrix::debug::test::messageOf;
using tamrix::log::testing::TempDirectory;

namespace {

// The ids these tests expect for the user "nobody" and the group "nogroup"; the root tests compare
// /proc status, the pid file's owner and the chown of the work directory against them, so they
// assume those accounts have these ids.
const uid_t NOBODY = 65534;
const gid_t NOGROUP = 65534;
// Exit code of a child that cannot set up what the test needs here.
const int SKIPPED = 77;

// Gives "<error>" rather than throwing when getcwd fails, for example on a path longer than the
// 4096-byte buffer, so a comparison of directories simply fails.
std::string currentDirectory()
{
    char buffer[4096];
    return ::getcwd(buffer, sizeof(buffer)) ? buffer : "<error>";
}

// The supplementary groups of the calling process as decimal ids joined by single blanks, such as
// "65534"; at most 64 are read, and a failing getgroups (n of -1) leaves the text empty.
std::string groupList()
{
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    std::string text;
    for (int k = 0; k < n; ++k)
        text += (k ? " " : "") + std::to_string(groups[k]);
    return text;
}

// "Key:\tvalues" of /proc/<pid>/status, values with single blanks.
std::string procStatus(pid_t pid, const std::string& key)
{
    // The whole status file is read at once; a missing file gives "<missing>", which has no "Key:"
    // line, so the loop falls through and the result is "<missing>" again.
    std::istringstream in(contentOf("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line)) {
        // Comparing key.size() + 1 characters against "Key:" demands the colon, so "Gid" matches
        // only "Gid:" and not a longer key that starts the same.
        if (line.compare(0, key.size() + 1, key + ":") != 0)
            continue;
        // Re-joining the blank-separated words turns "Uid:\t65534\t65534\t65534\t65534" into
        // "65534 65534 65534 65534", the form the root tests compare against.
        std::istringstream values(line.substr(key.size() + 1));
        std::string value;
        std::string text;
        while (values >> value)
            text += (text.empty() ? "" : " ") + value;
        return text;
    }
    return "<missing>";
}

// One write whose result is dropped: a short write is not retried, which is enough for the short
// reports the children send through pipes.
void writeAll(int fd, const std::string& text)
{
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;
}

// Everything the other end wrote until it closed, read within the time.
std::string readAll(int fd, int milliseconds)
{
    std::string text;
    // The time bounds each poll, not the whole read, so a writer that keeps sending resets it; the
    // loop ends when no data comes within the time, at end of file (read gives 0) or on a read
    // error.
    pollfd p = {fd, POLLIN, 0};
    while (::poll(&p, 1, milliseconds) == 1) {
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

} // namespace

// With an empty DaemonConfig the task runs once in the calling process itself, while the three
// hooks are still called in the order chroot, ids, daemonize, the working directory stays as it
// was and no log sink is attached.
TEST(DaemonTest, EmptyConfigRunsTheTaskDirectly)
{
    TestDaemon daemon;
    const std::string before = currentDirectory();
    const pid_t pid = ::getpid();
    int runs = 0;
    daemon.onRun = [&] {
        ++runs;
        EXPECT_EQ(::getpid(), pid);
    };
    std::vector<std::string> hooks;
    daemon.onChroot = [&] { hooks.push_back("chroot"); };
    daemon.onChangeGidUid = [&] { hooks.push_back("ids"); };
    daemon.onDaemonize = [&] { hooks.push_back("daemonize"); };
    daemon.start(DaemonConfig());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(hooks, (std::vector<std::string>{"chroot", "ids", "daemonize"}));
    EXPECT_EQ(currentDirectory(), before);
    EXPECT_FALSE(daemon.log().hasSink());
}

TEST(DaemonTest, PidFileHoldsThePidWhileRunning)
{
    TempDirectory tmp;
    const std::string pidfile = tmp.path() + "/daemon.pid";
    const std::string fresh = tmp.path() + "/fresh.pid";
    // A longer old content is cut.
    writeText(pidfile, "1234567890\n");
    TestDaemon daemon;
    std::string seen;
    struct stat status = {};
    // The pid file is read and the fresh file is stat'ed from inside the task, because both files
    // are removed once start returns.
    daemon.onRun = [&] {
        seen = contentOf(pidfile);
        ::stat(fresh.c_str(), &status);
    };
    DaemonConfig config;
    config.pidFile = pidfile;
    daemon.start(config);
    // Eleven bytes of old content against a shorter "<pid>\n" must leave only the new text, which
    // shows that the file is truncated rather than overwritten in place.
    EXPECT_EQ(seen, std::to_string(::getpid()) + "\n");
    EXPECT_FALSE(exists(pidfile));

    // A new pid file is mode 0644, whatever the umask lets through.
    const mode_t old = ::umask(0);
    // With the umask at 0 nothing is masked, so the mode seen is exactly the one the file was
    // created with.
    config.pidFile = fresh;
    daemon.start(config);
    ::umask(old);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_FALSE(exists(fresh));
}

// Each of a link to a file, a dangling link, a directory, a FIFO and a device must be refused
// before the task runs, and neither link may be followed.
TEST(DaemonTest, PidFileMustBeARegularFileAndNoLink)
{
    TempDirectory tmp;
    const std::string victim = tmp.path() + "/victim";
    writeText(victim, "precious\n");
    const std::string link = tmp.path() + "/link.pid";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    const std::string dangling = tmp.path() + "/dangling.pid";
    ASSERT_EQ(::symlink((tmp.path() + "/created-through-link").c_str(), dangling.c_str()), 0);
    const std::string directory = tmp.path() + "/dir.pid";
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
    const std::string fifo = tmp.path() + "/fifo.pid";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);

    // The errors are the ones open itself reports: ELOOP for a symbolic link that is not followed,
    // EISDIR for a directory opened for writing, ENXIO for a FIFO opened for writing without
    // blocking when nothing reads it; /dev/null opens but is no regular file.
    const struct {
        std::string path;
        int error; // 0: "Not a regular file"
    } cases[] = {
        {link, ELOOP}, {dangling, ELOOP}, {directory, EISDIR},
        // No reader: refused at once instead of waiting for one.
        {fifo, ENXIO},
        {"/dev/null", 0},
    };
    for (const auto& c : cases) {
        TestDaemon daemon;
        bool ran = false;
        daemon.onRun = [&] { ran = true; };
        DaemonConfig config;
        config.pidFile = c.path;
        const std::string reason = c.error ? std::strerror(c.error) : "Not a regular file";
        EXPECT_EQ(messageOf([&] { daemon.start(config); }),
                  "cannot open pidfile '" + c.path + "': open: " + reason);
        EXPECT_FALSE(ran) << c.path;
    }
    // A follow through either link would have overwritten the victim or created the dangling
    // link's target; these two checks catch both.
    EXPECT_EQ(contentOf(victim), "precious\n");
    EXPECT_FALSE(exists(tmp.path() + "/created-through-link"));
}

// A task that throws leaves its pid file in place and the exception reaches the caller unchanged;
// the second start reopens the same leftover file, writes the same pid and throws again.
TEST(DaemonTest, FailingTaskLeavesThePidFile)
{
    TempDirectory tmp;
    const std::string pidfile = tmp.path() + "/daemon.pid";
    TestDaemon daemon;
    daemon.onRun = [] { throw debug::InvalidArgumentException("broken", __FILE__, __LINE__); };
    DaemonConfig config;
    config.pidFile = pidfile;
    EXPECT_THROW(daemon.start(config), debug::InvalidArgumentException);
    EXPECT_EQ(messageOf([&] { daemon.start(config); }), "broken");
    EXPECT_EQ(contentOf(pidfile), std::to_string(::getpid()) + "\n");
}

TEST(DaemonTest, FailureTexts)
{
    TempDirectory tmp;
    const std::string pidfile = tmp.path() + "/daemon.pid";
    // The fourth case names an existing user with a missing group and fails with the group's text,
    // because the group is looked up first; every case must fail before the pid file exists and
    // before the task runs.
    const struct {
        DaemonConfig::UserId id;
        std::string workingDirectory;
        std::string error;
    } cases[] = {
        {{"no-such-user-here", ""}, "", "getpwnam_r: cannot get user name"},
        // A number is looked up as a name.
        {{"65534", ""}, "", "getpwnam_r: cannot get user name"},
        {{"", "no-such-group-here"}, "", "getgrnam_r: cannot get group name"},
        {{"nobody", "no-such-group-here"}, "", "getgrnam_r: cannot get group name"},
        {{"", ""}, tmp.path() + "/missing",
         "cannot open working directory '" + tmp.path() + "/missing': chdir: " +
             std::strerror(ENOENT)},
    };
    const std::string before = currentDirectory();
    for (const auto& c : cases) {
        TestDaemon daemon;
        bool ran = false;
        daemon.onRun = [&] { ran = true; };
        DaemonConfig config;
        config.userId = c.id;
        config.workingDirectory = c.workingDirectory;
        config.pidFile = pidfile;
        EXPECT_EQ(messageOf([&] { daemon.start(config); }), c.error);
        EXPECT_FALSE(ran);
        EXPECT_FALSE(exists(pidfile)) << c.error;
    }
    EXPECT_EQ(currentDirectory(), before);
}

// In a forked child as root: chroot into a temporary directory, change to /work, a pid file
// relative to it, user nobody, and detaching; the daemon reports through files in /work, which the
// test reads from outside as root.path() + "/work".
TEST(DaemonTest, StartsAsRootInANewRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing root and user needs root";
    TempDirectory root;
    // The new root is made 0755 and work is given to nobody so that nobody can still reach /work,
    // write the report and "done" there, and remove the pid file after the identity change.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string work = root.path() + "/work";
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(::chown(work.c_str(), NOBODY, NOGROUP), 0);
    writeText(root.path() + "/marker", "here");
    // Whatever happens, the daemon is told to end.
    struct Go {
        ~Go() { writeText(path, "go"); }
        std::string path;
    } go{work + "/go"};

    // Carries the message of an exception thrown by start out of the first child; it is read only
    // when that child does not exit with 0.
    int errors[2];
    ASSERT_EQ(::pipe(errors), 0);
    Child child([&] {
        ::close(errors[0]);
        TestDaemon daemon;
        std::string chrootCwd;
        uid_t hookUid = 0;
        gid_t hookGid = 0;
        // Run right after the root change, so the directory recorded then is expected to be "/",
        // before the working directory is set.
        daemon.onChroot = [&] { chrootCwd = currentDirectory(); };
        daemon.onChangeGidUid = [&] {
            hookUid = ::geteuid();
            hookGid = ::getegid();
        };
        const std::string outside = root.path() + "/marker";
        // All paths in the report are relative to the new root, except "outside", which must be
        // unreachable there; writing to report.tmp and renaming makes "report" appear whole, so
        // the test never parses half a file.
        daemon.onRun = [&] {
            std::ostringstream report;
            report << "pid " << ::getpid() << "\n"
                   << "sid " << ::getsid(0) << "\n"
                   << "cwd " << currentDirectory() << "\n"
                   << "chroot-cwd " << chrootCwd << "\n"
                   << "marker " << (::access("/marker", F_OK) == 0) << "\n"
                   << "outside " << (::access(outside.c_str(), F_OK) == 0) << "\n"
                   << "pidfile " << contentOf("daemon.pid") << "\n"
                   << "lockfile " << contentOf("/work/daemon.lock") << "\n"
                   << "hook " << hookUid << " " << hookGid << "\n"
                   << "stdin " << (::fcntl(0, F_GETFD) >= 0) << "\n";
            writeText("report.tmp", report.str());
            ::rename("report.tmp", "report");
            waitUntil([] { return exists("go"); }, 60);
        };
        DaemonConfig config;
        config.chrootDirectory = root.path();
        config.workingDirectory = "/work";
        config.pidFile = "daemon.pid";
        config.userId = DaemonConfig::UserId("nobody", "");
        config.daemonize = true;
        try {
            // Taken as a daemon takes it, before the start-up, outside the
            // new root, and its pid written again once detached.
            InstanceLock lock(work + "/daemon.lock");
            // The hook runs in the detached process, so the lock file is rewritten with that
            // process's pid instead of the pid of the child that took the lock.
            daemon.onDaemonize = [&] { lock.writePid(); };
            daemon.start(config);
        } catch (const debug::Exception& e) {
            writeAll(errors[1], e.message());
            return 1;
        }
        // Reached only after the task returns; relative to /work inside the new root, the test
        // sees it as work + "/done".
        writeText("done", "");
        return 0;
    });
    ::close(errors[1]);
    // The first child ends as soon as the process detaches.
    const int status = child.wait(30);
    // Bounded to one second, because on success nothing is written and the other writer may live
    // on in the detached process.
    const std::string error = exitedWith(status, 0) ? "" : readAll(errors[0], 1000);
    ::close(errors[0]);
    ASSERT_TRUE(exitedWith(status, 0)) << "status " << status << ": " << error;

    ASSERT_TRUE(waitUntil([&] { return exists(work + "/report"); }, 30));
    std::map<std::string, std::string> report;
    std::istringstream in(contentOf(work + "/report"));
    std::string line;
    // The pid file's content ends in its own newline, so the report holds empty lines; they land
    // only under the empty key and are never looked at.
    while (std::getline(in, line)) {
        const std::string::size_type blank = line.find(' ');
        report[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    const std::string pid = report["pid"];
    ASSERT_FALSE(pid.empty());

    // The daemon runs as nobody with no other group, in a session of its
    // own, inside the new root.
    EXPECT_EQ(procStatus(std::stoi(pid), "Uid"), "65534 65534 65534 65534");
    EXPECT_EQ(procStatus(std::stoi(pid), "Gid"), "65534 65534 65534 65534");
    EXPECT_EQ(procStatus(std::stoi(pid), "Groups"), "65534");
    // A session of its own that it does not lead, so it cannot take a
    // terminal again.
    EXPECT_NE(report["sid"], std::to_string(::getsid(0)));
    EXPECT_NE(report["sid"], pid);
    EXPECT_EQ(report["cwd"], "/work");
    EXPECT_EQ(report["chroot-cwd"], "/");
    EXPECT_EQ(report["marker"], "1");
    EXPECT_EQ(report["outside"], "0");
    EXPECT_EQ(report["hook"], "65534 65534");
    EXPECT_EQ(report["stdin"], "1");
    // The pid file names the detached process; root made it before the
    // identity changed.
    EXPECT_EQ(report["pidfile"], pid);
    struct stat pidStatus = {};
    ASSERT_EQ(::stat((work + "/daemon.pid").c_str(), &pidStatus), 0);
    // Owned by root because it was created before setuid; nobody can still remove it later, since
    // removal needs write permission on /work, which belongs to nobody.
    EXPECT_EQ(pidStatus.st_uid, 0u);
    EXPECT_EQ(pidStatus.st_mode & 07777, 0644u);
    EXPECT_EQ(contentOf(work + "/daemon.pid"), pid + "\n");
    // The detached process, now nobody inside the new root, holds the lock
    // that root took before the parents exited, and the lock file names it.
    EXPECT_EQ(report["lockfile"], pid);
    // A second lock taken from the test process fails while the daemon holds it, and the message
    // names the detached pid.
    EXPECT_EQ(messageOf([&] { InstanceLock second(work + "/daemon.lock"); }),
              "another instance (process " + pid + ") holds the lock file '" + work + "/daemon.lock'");

    // When the task returns, the pid file goes, removed by nobody, and the
    // lock ends with the process.
    writeText(work + "/go", "go");
    // "done" shows that start has returned; the lock is polled, since it goes only when the
    // process exits, which can come a moment after "done".
    EXPECT_TRUE(waitUntil([&] { return exists(work + "/done"); }, 30));
    EXPECT_FALSE(exists(work + "/daemon.pid"));
    EXPECT_TRUE(waitUntil(
        [&] { return messageOf([&] { InstanceLock after(work + "/daemon.lock"); }) == "no exception"; }, 30));
}

// Each case runs in a child of its own, since a changed identity cannot be taken back; the task
// sends the real uid, gid and groups as "uid gid / groups", and a named group wins over the user's
// primary one.
TEST(DaemonTest, IdentityAsRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "changing the identity needs root";
    const struct {
        DaemonConfig::UserId id;
        std::string expected; // "uid gid / groups"
    } cases[] = {
        // Only a user: the user's primary group, and only that.
        {{"nobody", ""}, "65534 65534 / 65534"},
        // Only a group: the user stays.
        {{"", "nogroup"}, "0 65534 / 65534"},
        {{"nobody", "nogroup"}, "65534 65534 / 65534"},
        {{"nobody", "root"}, "65534 0 / 0"},
    };
    for (const auto& c : cases) {
        int report[2];
        ASSERT_EQ(::pipe(report), 0);
        Child child([&] {
            ::close(report[0]);
            TestDaemon daemon;
            daemon.onRun = [&] {
                writeAll(report[1], std::to_string(::getuid()) + " " + std::to_string(::getgid()) +
                                        " / " + groupList());
            };
            DaemonConfig config;
            config.userId = c.id;
            daemon.start(config);
            return 0;
        });
        ::close(report[1]);
        // Ends when the child's write end closes as the child exits, or after 30 seconds without
        // data.
        const std::string seen = readAll(report[0], 30000);
        ::close(report[0]);
        EXPECT_TRUE(exitedWith(child.wait(30), 0)) << c.expected;
        EXPECT_EQ(seen, c.expected);
    }
}

// The child's /dev is the test's directory, so /dev/log is the socket bound here; the task must
// not see /dev/log by path inside the new root, yet the one datagram it writes must still arrive.
TEST(DaemonTest, SyslogWorksInsideTheNewRoot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private /dev/log needs root";
    TempDirectory dev;
    TempDirectory root;
    const int receiver = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s/log", dev.path().c_str());
    ASSERT_EQ(::bind(receiver, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // An empty regular file as the target onto which the real /dev/null is bound, since a bind
    // mount needs an existing file at the target.
    writeText(dev.path() + "/null", "");

    // Propagation is made private first, so the bind mounts stay inside the child's own namespace;
    // any failing step exits with SKIPPED instead of failing the test.
    Child child([&] {
        // /dev of a mount namespace of its own is the test's directory, with
        // the real null device in it.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("/dev/null", (dev.path() + "/null").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(dev.path().c_str(), "/dev", nullptr, MS_BIND, nullptr) != 0)
            return SKIPPED;
        bool reachable = true;
        TestDaemon daemon;
        daemon.onRun = [&] {
            reachable = ::access("/dev/log", F_OK) == 0;
            log::Syslog sink("utiltest");
            sink.write(log::levels::NOTICE, "inside the new root");
        };
        DaemonConfig config;
        config.chrootDirectory = root.path();
        daemon.start(config);
        // The log socket must be out of the new root's reach.
        return reachable ? 3 : 0;
    });

    // Datagrams are drained as they come; idle counts only quiet 100 ms polls while the child
    // still runs, about 30 seconds in all, and once the child is reaped one more quiet poll ends
    // the loop, so late datagrams are still collected.
    std::vector<std::string> datagrams;
    int status = -1;
    for (int idle = 0; idle < 300;) {
        pollfd p = {receiver, POLLIN, 0};
        if (::poll(&p, 1, 100) == 1) {
            char buffer[2048];
            const ssize_t n = ::recv(receiver, buffer, sizeof(buffer), 0);
            if (n > 0)
                datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (status >= 0)
            break;
        int raw = 0;
        if (child.tryWait(raw))
            status = raw;
        else
            ++idle;
    }
    ::close(receiver);
    // When the child never ended inside the loop, wait(0) kills its process group and reaps it,
    // giving -1.
    if (status < 0)
        status = child.wait(0);
    if (exitedWith(status, SKIPPED))
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_TRUE(exitedWith(status, 0)) << "status " << status;
    ASSERT_EQ(datagrams.size(), 1u);
    // Only the tail is compared, since the datagram starts with a syslog header; the pid is
    // child.pid() because without daemonize the task runs in the child itself.
    const std::string tail = "utiltest[" + std::to_string(child.pid()) + "]: inside the new root";
    const std::string& datagram = datagrams[0];
    EXPECT_TRUE(datagram.size() > tail.size() &&
                datagram.compare(datagram.size() - tail.size(), tail.size(), tail) == 0)
        << datagram;
}
