#include "libutil/Nanny.h"

#include "libbase/ProcessFailed.h"
#include "libbase/posix/Process.h"
#include "libio/posix/UnixIoException.h"

#include <atomic>
#include <cerrno>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace tamrix {
namespace util {

namespace {

const int FORWARDED[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2};
const std::size_t FORWARDED_COUNT = sizeof(FORWARDED) / sizeof(FORWARDED[0]);
// How long the supervisor sleeps between two tests of its child, seconds.
const unsigned int POLL_INTERVAL = 1;

// The current child, 0 while there is none; read by the signal handler.
std::atomic<pid_t> g_child(0);

extern "C" void forwardSignal(int sig)
{
    const int saved = errno;
    const pid_t child = g_child.load();
    if (child > 0)
        ::kill(child, sig);
    errno = saved;
}

// The child's side: a child left behind by a killed supervisor would keep
// serving on the ports and holding them, while the pid file names a dead
// process and no new start can bind. The kernel sends SIGTERM, the normal
// stop, when the supervisor's forking thread ends; a supervisor gone before
// the request was made is caught by asking for the parent afterwards.
class SupervisedTask : public base::Task {
public:
    SupervisedTask(const base::SharedPtr<base::Task>& task, pid_t supervisor)
        : m_task(task), m_supervisor(supervisor)
    {
    }

    void run() override
    {
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            throw io::UnixIoException::fromErrno("prctl", errno, __FILE__, __LINE__);
        if (::getppid() != m_supervisor)
            return;
        m_task->run();
    }

private:
    base::SharedPtr<base::Task> m_task;
    const pid_t m_supervisor;
};

// Installs the forwarding handler and gives the old actions back when it
// goes.
class Forwarding {
public:
    Forwarding()
    {
        struct sigaction action = {};
        action.sa_handler = forwardSignal;
        ::sigfillset(&action.sa_mask);
        // No SA_RESTART: a forwarded signal ends the sleep early.
        action.sa_flags = 0;
        for (std::size_t k = 0; k < FORWARDED_COUNT; ++k)
            ::sigaction(FORWARDED[k], &action, &m_old[k]);
    }

    ~Forwarding()
    {
        for (std::size_t k = 0; k < FORWARDED_COUNT; ++k)
            ::sigaction(FORWARDED[k], &m_old[k], nullptr);
    }

    Forwarding(const Forwarding&) = delete;
    Forwarding& operator=(const Forwarding&) = delete;

private:
    struct sigaction m_old[FORWARDED_COUNT];
};

} // namespace

Nanny::Nanny(const base::SharedPtr<base::Task>& task) : m_task(task) {}

Nanny::Nanny(base::Task& task) : m_task(base::fake_shared(task)) {}

Nanny::~Nanny() = default;

bool Nanny::restart(const base::ExitStatus& status)
{
    return status.signalled;
}

void Nanny::run()
{
    for (;;) {
        SupervisedTask supervised(m_task, ::getpid());
        base::SharedPtr<base::Process> child = base::Process::create(supervised);
        g_child.store(static_cast<pid_t>(child->pid()));
        {
            // Installed only now, so that no child inherits it.
            Forwarding forwarding;
            while (child->isAlive())
                ::sleep(POLL_INTERVAL);
        }
        g_child.store(0);
        try {
            // Reaps the child and reports a failure.
            child.reset();
            return;
        } catch (const base::ProcessFailed& failure) {
            if (!restart(failure.status()))
                throw;
        }
    }
}

} // namespace util
} // namespace tamrix
