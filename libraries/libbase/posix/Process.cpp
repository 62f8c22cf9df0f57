#include "libbase/posix/Process.h"

#include "libbase/AtFork.h"
#include "libbase/ProcessFailed.h"
#include "libbase/Task.h"
#include "libdebug/Assert.h"

#include <cerrno>
#include <memory>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tamrix {
namespace base {

namespace {

// Exit code of a child whose hook or task threw.
const int CHILD_FAILED = 1;

[[noreturn]] void runChild(Task& task)
{
    try {
        Process::self();
        Process::parent();
        AtFork::run(AT_FORK_CHILD);
        task.run();
    } catch (...) {
        ::_exit(CHILD_FAILED);
    }
    // No return into the caller's stack and none of the parent's exit
    // handlers or stdio buffers.
    ::_exit(0);
}

} // namespace

Process::Process(std::uint32_t id) : m_id(id), m_reaped(false) {}

Process::~Process() = default;

void Process::Delete::operator()(Process* process) const
{
    std::unique_ptr<Process> owned(process);
    if (!process->m_reaped)
        process->reap();
    const ExitStatus status = process->m_status;
    if (status.exitCode != 0 || status.signalled)
        throw ProcessFailed(process->pid(), status, __FILE__, __LINE__);
}

SharedPtr<Process> Process::create(SharedPtr<Task> task)
{
    AtFork::run(AT_FORK_BEFORE);
    const pid_t pid = ::fork();
    if (pid < 0)
        throw debug::Exception("Fork failed", __FILE__, __LINE__);
    if (pid == 0)
        runChild(*task);
    AtFork::run(AT_FORK_PARENT);
    return adopt(static_cast<std::uint32_t>(pid));
}

SharedPtr<Process> Process::create(Task& task)
{
    return create(fake_shared(task));
}

SharedPtr<Process> Process::adopt(std::uint32_t id)
{
    // Whatever fails here, the child is still reaped: a failed child is
    // reported in place of the allocation failure.
    Process* process;
    try {
        process = new Process(id);
    } catch (...) {
        Process orphan(id);
        orphan.reap();
        if (orphan.m_status.exitCode != 0 || orphan.m_status.signalled)
            throw ProcessFailed(id, orphan.m_status, __FILE__, __LINE__);
        throw;
    }
    Destructor* policy = make_destructor(process, Delete());
    SharedCounter* counter;
    try {
        counter = new SharedCounter(policy);
    } catch (...) {
        policy->destroy();
        delete policy;
        throw;
    }
    return SharedPtr<Process>(process, counter);
}

Process& Process::self()
{
    static Process process(0);
    process.m_id = static_cast<std::uint32_t>(::getpid());
    return process;
}

Process& Process::parent()
{
    static Process process(0);
    process.m_id = static_cast<std::uint32_t>(::getppid());
    return process;
}

std::uint32_t Process::pid() const
{
    const std::uint32_t id = m_id;
    return id != 0 ? id : static_cast<std::uint32_t>(::getpid());
}

void Process::signal(Signal signal)
{
    int sig;
    switch (signal) {
    case HUP: sig = SIGHUP; break;
    case INT: sig = SIGINT; break;
    case QUIT: sig = SIGQUIT; break;
    case KILL: sig = SIGKILL; break;
    case USR1: sig = SIGUSR1; break;
    case USR2: sig = SIGUSR2; break;
    case TERM: sig = SIGTERM; break;
    default: sig = 0; break;
    }
    // A reaped child's id may already belong to another process: fail as a
    // send to a vanished process would, without sending anything.
    if (m_reaped)
        debug::fail(__FILE__, __LINE__, "Expectation '%s' failed", "::kill(m_id, sig) >= 0");
    const pid_t m_id = static_cast<pid_t>(pid());
    TAMRIX_EXPECT(::kill(m_id, sig) >= 0);
}

bool Process::isAlive()
{
    if (m_reaped)
        return false;
    const pid_t id = static_cast<pid_t>(pid());
    if (::kill(id, 0) < 0 && errno == ESRCH)
        return false;
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(id, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    // Not a child of ours (or not waitable): it exists, which is all we
    // can tell.
    if (result <= 0)
        return true;
    record(status);
    return false;
}

void Process::record(int status)
{
    m_status = ExitStatus();
    if (WIFEXITED(status)) {
        m_status.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        m_status.signalled = true;
        m_status.signal = WTERMSIG(status);
    }
    m_reaped = true;
}

void Process::reap()
{
    int status = 0;
    pid_t pid;
    // The daemon's signal handlers do not restart system calls.
    do {
        pid = ::waitpid(static_cast<pid_t>(this->pid()), &status, 0);
    } while (pid < 0 && errno == EINTR);
    TAMRIX_ASSERT(pid >= 0);
    record(status);
}

} // namespace base
} // namespace tamrix
