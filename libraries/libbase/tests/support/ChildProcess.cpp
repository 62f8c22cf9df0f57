/*
 * Runs a program as a child process whose standard input is one pipe and whose merged standard
 * output and error are another. The parent keeps the write end of the first pipe and the read end
 * of the second. readSome() appends to m_output, and waitFor(), waitForLine() and finish() call it
 * against deadlines on the monotonic clock. kill() closes both descriptors, then kills and reaps
 * any child still recorded; the destructor calls it, so each ChildProcess ends there.
 */
#include "libbase/tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace tamrix {
namespace test {

namespace {

// The networking library ignores SIGPIPE when its sockets are linked in;
// tests also write to raw descriptors, and to the pipes of children.
struct IgnoreSigpipe {
    // Runs at load, so a write to a child that has ended fails with an error and write() throws.
    IgnoreSigpipe() { ::signal(SIGPIPE, SIG_IGN); }
} s_ignoreSigpipe;

// Seconds on a clock that wall-clock changes do not move.
double monotonic()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) : m_pid(-1), m_input(-1), m_outputFd(-1)
{
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Closes whichever of the four descriptors were opened; entries still -1 are skipped.
    const auto closeAll = [&] {
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0)
                ::close(fd);
    };
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        closeAll();
        throw std::runtime_error("pipe");
    }
    // Built before fork, so the child only calls dup2, setsid, execvp and _exit. The pointers
    // refer into argv, and execvp needs the trailing null.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    m_pid = ::fork();
    if (m_pid < 0) {
        closeAll();
        throw std::runtime_error("fork");
    }
    // The child moves the pipe ends onto 0, 1 and 2. dup2 copies do not keep close-on-exec, while
    // the originals close on exec. _exit(127) reports a failed exec without running the parent's
    // exit handlers.
    if (m_pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        // No terminal for any pass-phrase prompt.
        ::setsid();
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The child's ends are closed first because the output reaches end of file only when every
    // write end is closed.
    m_input = in[1];
    m_outputFd = out[0];
}

ChildProcess::~ChildProcess()
{
    kill();
}

// Safe to call twice: every field is reset to -1, so a second call does nothing.
void ChildProcess::kill()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
    if (m_outputFd >= 0)
        ::close(m_outputFd);
    m_outputFd = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = -1;
}

// Writes in a loop because write may take part of the text, and retries when interrupted. A zero
// or failed write throws, as it also does after closeInput().
void ChildProcess::write(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_input, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("write to child");
        done += static_cast<std::size_t>(n);
    }
}

void ChildProcess::closeInput()
{
    if (m_input >= 0)
        ::close(m_input);
    m_input = -1;
}

bool ChildProcess::readSome(double seconds)
{
    if (m_outputFd < 0)
        return false;
    struct pollfd pfd = {m_outputFd, POLLIN, 0};
    // The timeout is truncated to whole milliseconds, so 0.0005 s polls without waiting. POLLHUP
    // also wakes poll, and the read then returns 0.
    const int ready = ::poll(&pfd, 1, static_cast<int>(seconds * 1000));
    if (ready <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(m_outputFd, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    m_output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Checks the buffer before reading, so a marker that has already arrived returns true at once.
bool ChildProcess::waitFor(const std::string& marker, double seconds)
{
    const double deadline = monotonic() + seconds;
    while (m_output.find(marker) == std::string::npos) {
        const double left = deadline - monotonic();
        if (left <= 0 || !readSome(left))
            return m_output.find(marker) != std::string::npos;
    }
    return true;
}

std::string ChildProcess::waitForLine(const std::string& prefix, double seconds)
{
    const double deadline = monotonic() + seconds;
    for (;;) {
        // The prefix must start the output or follow a newline. With "a\nOK: 5\n" and "OK: ",
        // start is 1 + 4 + 1 = 6 and the result is "5".
        std::string::size_type start = std::string::npos;
        if (m_output.compare(0, prefix.size(), prefix) == 0)
            start = prefix.size();
        else if ((start = m_output.find("\n" + prefix)) != std::string::npos)
            start += prefix.size() + 1;
        if (start != std::string::npos) {
            const std::string::size_type end = m_output.find('\n', start);
            // A line without its newline is not complete yet, so reading goes on.
            if (end != std::string::npos)
                return m_output.substr(start, end - start);
        }
        const double left = deadline - monotonic();
        if (left <= 0 || !readSome(left))
            return std::string();
    }
}

int ChildProcess::finish(double seconds)
{
    const double deadline = monotonic() + seconds;
    // Closing the input lets a child that reads to end of file finish.
    closeInput();
    for (;;) {
        const double left = deadline - monotonic();
        if (left <= 0)
            break;
        if (!readSome(left)) {
            if (m_outputFd >= 0 && monotonic() < deadline) {
                // End of the output: the child is ending.
                int status = 0;
                for (;;) {
                    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
                    if (done == m_pid) {
                        // Cleared before kill(), so a reaped pid is neither signalled nor waited
                        // for again. A child ended by a signal gives -1.
                        m_pid = -1;
                        kill();
                        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    }
                    if (monotonic() >= deadline)
                        break;
                    ::usleep(10000);
                }
            }
            break;
        }
    }
    // The time ran out, or the output failed before the child was reaped.
    kill();
    return -1;
}

CommandResult runCommand(const std::vector<std::string>& argv, const std::string& input, double seconds)
{
    ChildProcess child(argv);
    if (!input.empty())
        child.write(input);
    CommandResult result;
    result.status = child.finish(seconds);
    result.output = child.output();
    return result;
}

} // namespace test
} // namespace tamrix
