/*
 * Runs a test check in a forked child that first moves into a network namespace of its own,
 * falling back to a new user namespace with it, and brings up the loopback there. The child sends
 * its failure text back over a pipe and exits, and the parent reads that text under a deadline. On
 * timeout the parent kills the child, then it always reaps it and turns the exit status and the
 * report into a NamespaceOutcome. runInBroadcastNetwork wraps the check so that it first adds a
 * broadcast address and route inside the namespace.
 */
#include "libbase/tests/support/NetworkNamespace.h"

#include "libbase/tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace tamrix {
namespace test {

namespace {

// Exit status by which the child tells the parent that no namespace could be made; the parent maps
// it to NAMESPACE_UNAVAILABLE.
const int EXIT_UNAVAILABLE = 77;

// Writes until the whole text is out, retrying after EINTR and giving up silently on any other
// error.
void writeAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0 && errno != EINTR)
            return;
        if (n > 0)
            done += static_cast<std::size_t>(n);
    }
}

// Reads the loopback's flags, adds IFF_UP and writes them back; returns an empty text on success,
// else the failing call with its error.
std::string bringLoopbackUp()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0)
        return std::string("socket: ") + std::strerror(errno);
    ifreq request;
    std::memset(&request, 0, sizeof request);
    // The memset together with copying at most IFNAMSIZ - 1 bytes keeps the name NUL-terminated.
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string failure;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) < 0) {
        failure = std::string("SIOCGIFFLAGS: ") + std::strerror(errno);
    } else {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &request) < 0)
            failure = std::string("SIOCSIFFLAGS: ") + std::strerror(errno);
    }
    ::close(fd);
    return failure;
}

// Never returns: the child always ends with _exit, which skips the parent's atexit handlers and
// stream flushes, and an empty report means the check passed.
[[noreturn]] void runChild(int fd, const std::function<std::string()>& check)
{
    // Without privileges a user namespace of its own may still allow it.
    if (::unshare(CLONE_NEWNET) < 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNET) < 0)
        ::_exit(EXIT_UNAVAILABLE);
    // The check runs only when the loopback came up; otherwise that failure is the report.
    std::string failure = bringLoopbackUp();
    if (failure.empty()) {
        try {
            failure = check();
        } catch (const std::exception& e) {
            failure = std::string("exception: ") + e.what();
        } catch (...) {
            failure = "exception of an unknown type";
        }
    }
    writeAll(fd, failure);
    ::close(fd);
    ::_exit(0);
}

// Monotonic seconds, so a change of the wall clock cannot move the deadline.
double now()
{
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

NamespaceOutcome runInNetworkNamespace(const std::function<std::string()>& check, std::string* failure,
                                       int timeLimitSeconds)
{
    failure->clear();
    int fds[2];
    if (::pipe(fds) < 0) {
        *failure = std::string("pipe: ") + std::strerror(errno);
        return NAMESPACE_FAILED;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        *failure = std::string("fork: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return NAMESPACE_FAILED;
    }
    // runChild is noreturn, so only the parent continues past this block.
    if (pid == 0) {
        ::close(fds[0]);
        runChild(fds[1], check);
    }
    ::close(fds[1]);

    // The report ends when the child closes its end of the pipe.
    std::string report;
    bool timedOut = false;
    const double deadline = now() + timeLimitSeconds;
    for (;;) {
        const double left = deadline - now();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd entry = {fds[0], POLLIN, 0};
        // The millisecond timeout is rounded up by one so that poll cannot return at once over and
        // over: with 0.0004 seconds left, 0 ms + 1 gives 1 ms.
        const int ready = ::poll(&entry, 1, static_cast<int>(left * 1000) + 1);
        if (ready < 0 && errno == EINTR)
            continue;
        // A poll timeout or error loops back to the deadline check.
        if (ready <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // A read of 0 is end of file, the end of the report.
        if (n <= 0)
            break;
        report.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    // The child is reaped in every case, including after SIGKILL, retrying on EINTR, so no zombie
    // is left.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    if (timedOut) {
        *failure = "the check did not end in time";
        return NAMESPACE_FAILED;
    }
    // Tested before the general exit check, since 77 is a nonzero status too.
    if (WIFEXITED(status) && WEXITSTATUS(status) == EXIT_UNAVAILABLE)
        return NAMESPACE_UNAVAILABLE;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *failure = "the child ended abnormally";
        return NAMESPACE_FAILED;
    }
    *failure = report;
    // Any report text, even after a clean exit, is a failure.
    return report.empty() ? NAMESPACE_PASSED : NAMESPACE_FAILED;
}

NamespaceOutcome runInBroadcastNetwork(const std::function<std::string()>& check, std::string* failure,
                                       int timeLimitSeconds)
{
    // Capturing check by reference holds because runInNetworkNamespace has returned only after the
    // child ended.
    return runInNetworkNamespace(
        [&check]() -> std::string {
            const std::vector<std::vector<std::string>> commands = {
                {"ip", "addr", "add", "192.0.2.1/24", "brd", "192.0.2.255", "dev", "lo"},
                {"ip", "route", "add", "255.255.255.255/32", "dev", "lo"}};
            for (const std::vector<std::string>& argv : commands) {
                const CommandResult result = runCommand(argv);
                if (result.status != 0)
                    return argv[1] + " " + argv[2] + " failed: " + result.output;
            }
            return check();
        },
        failure, timeLimitSeconds);
}

} // namespace test
} // namespace tamrix
