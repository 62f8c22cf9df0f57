// A child process that runs one Task. create() runs the fork hooks, forks,
// and returns the only owning pointer to the child's handle; the child runs
// the task and ends at once (status 0, or abnormally when the task or a
// child hook throws) without returning into the caller. The owner polls
// with isAlive() and signals with signal(); the pointer's destroy policy
// (Process::Delete) reaps the child, waiting if needed, and throws
// ProcessFailed when it failed or was killed: reset() lets the owner see
// that, plain destruction drops it. A refused fork is "Fork failed".
#pragma once

#include "libbase/ExitStatus.h"
#include "libbase/SharedPtr.h"
#include "libbase/Signal.h"

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace base {

class Task;

class Process {
public:
    // Destroy policy: reaps the child, then throws ProcessFailed for a
    // non-zero exit code or death by a signal. The handle is deleted in any
    // case.
    struct Delete {
        void operator()(Process* process) const;
    };

    // 0 stands for the calling process.
    explicit Process(std::uint32_t id);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    static SharedPtr<Process> create(SharedPtr<Task> task);
    // The caller keeps the task alive until the child has started.
    static SharedPtr<Process> create(Task& task);

    // The calling process and its parent; their ids are refreshed at every
    // call, so they stay right in a forked child.
    static Process& self();
    static Process& parent();

    std::uint32_t pid() const;
    // Sends the signal; a value other than the seven named ones only tests
    // that the process exists. A failed send is an expectation failure.
    void signal(Signal sig);
    // False once the child has ended (its status is then recorded) or when
    // no such process exists.
    bool isAlive();

    bool reaped() const { return m_reaped; }
    const ExitStatus& status() const { return m_status; }

private:
    static SharedPtr<Process> adopt(std::uint32_t id);
    // Records the status reported by waitpid.
    void record(int status);
    // Waits without a time limit, also through interruptions by signals.
    void reap();

    // Atomic because self() and parent() store it from any thread.
    std::atomic<std::uint32_t> m_id;
    bool m_reaped;
    ExitStatus m_status;
};

} // namespace base
} // namespace tamrix
