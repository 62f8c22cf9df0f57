// Helpers of the start-up and supervisor tests, which run in forked
// children because they change the process's root, identity, session and
// signal handling: a child that runs a function and exits with its result,
// bounded waits for it and for conditions, and small file helpers.
#pragma once

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrix {
namespace util {
namespace test {

// The exit code of a child whose body threw.
const int CHILD_THREW = 99;

// The child gets a process group of its own, so that a test can end it and
// everything it started at once.
inline pid_t forkChild(const std::function<int()>& body)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setpgid(0, 0);
    int code = CHILD_THREW;
    try {
        code = body();
    } catch (...) {
    }
    ::_exit(code);
}

// Polls the condition every 20 ms for up to the given time.
inline bool waitUntil(const std::function<bool()>& condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// The child's wait status, or -1 when it did not end in time; then its
// process group is killed and reaped.
inline int waitChild(pid_t pid, double seconds)
{
    int status = 0;
    if (waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds))
        return status;
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

// A forked child that is killed with its process group and reaped when the
// test leaves before waiting for it.
class Child {
public:
    explicit Child(const std::function<int()>& body) : m_pid(forkChild(body)), m_reaped(false) {}
    ~Child()
    {
        if (!m_reaped && m_pid > 0)
            waitChild(m_pid, 0);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return m_pid; }
    // The wait status, or -1 after killing a child that did not end in time.
    int wait(double seconds)
    {
        m_reaped = true;
        return waitChild(m_pid, seconds);
    }

    // Reaps the child when it has ended, without waiting.
    bool tryWait(int& status)
    {
        if (!m_reaped && ::waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_reaped = true;
        return m_reaped;
    }

private:
    pid_t m_pid;
    bool m_reaped;
};

inline bool exitedWith(int status, int code)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

inline bool exists(const std::string& path)
{
    return ::access(path.c_str(), F_OK) == 0;
}

inline std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace test
} // namespace util
} // namespace tamrix
