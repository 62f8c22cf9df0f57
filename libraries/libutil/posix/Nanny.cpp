#include "libutil/Nanny.h"

#include "libbase/ProcessFailed.h"
#include "libbase/posix/Process.h"
#include "libio/posix/UnixIoException.h"

#include <atomic>
#include <cerrno>

#include <pthread.h>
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

// The current child, 0 while there is none; read by the signal handler and
// written only while the forwarded signals are blocked.
std::atomic<pid_t> g_child(0);
// Set by the handler when a stop (SIGINT or SIGTERM) reached the supervisor.
std::atomic<bool> g_stop(false);

extern "C" void forwardSignal(int sig)
{
    const int saved = errno;
    if (sig == SIGINT || sig == SIGTERM)
        g_stop.store(true);
    const pid_t child = g_child.load();
    if (child > 0)
        ::kill(child, sig);
    errno = saved;
}

// The supervisor's handling, in force for the whole of run(): the handler
// is installed once, and the forwarded signals are blocked whenever no
// child is being watched, so that one sent between two children waits for
// the supervisor instead of meeting the default action. Gives the old
// actions and mask back when it goes.
class Supervision {
public:
    Supervision()
    {
        ::sigemptyset(&m_forwarded);
        for (int sig : FORWARDED)
            ::sigaddset(&m_forwarded, sig);
        ::pthread_sigmask(SIG_BLOCK, &m_forwarded, &m_mask);

        struct sigaction action = {};
        action.sa_handler = forwardSignal;
        ::sigfillset(&action.sa_mask);
        // No SA_RESTART: a forwarded signal ends the sleep early.
        action.sa_flags = 0;
        for (std::size_t k = 0; k < FORWARDED_COUNT; ++k)
            ::sigaction(FORWARDED[k], &action, &m_old[k]);
    }

    ~Supervision()
    {
        // What is still pending reaches the handler, with no child left to
        // pass it to, before the old actions return.
        unblock();
        restoreActions();
    }

    Supervision(const Supervision&) = delete;
    Supervision& operator=(const Supervision&) = delete;

    void block() const { ::pthread_sigmask(SIG_BLOCK, &m_forwarded, nullptr); }
    void unblock() const { ::pthread_sigmask(SIG_SETMASK, &m_mask, nullptr); }

    // Lets the signals sent while they were blocked reach the handler.
    void takePending() const
    {
        unblock();
        block();
    }

    // In a new child, before anything else: the actions and the mask the
    // process had before the supervision began, so that no child inherits
    // the handler and a signal passed on to it before now takes effect.
    void leave() const
    {
        restoreActions();
        unblock();
    }

private:
    void restoreActions() const
    {
        for (std::size_t k = 0; k < FORWARDED_COUNT; ++k)
            ::sigaction(FORWARDED[k], &m_old[k], nullptr);
    }

    sigset_t m_forwarded;
    sigset_t m_mask;
    struct sigaction m_old[FORWARDED_COUNT];
};

// The child's side: a child left behind by a killed supervisor would keep
// serving on the ports and holding them, while the pid file names a dead
// process and no new start can bind. The kernel sends SIGTERM, the normal
// stop, when the supervisor's forking thread ends; a supervisor gone before
// the request was made is caught by asking for the parent afterwards.
class SupervisedTask : public base::Task {
public:
    SupervisedTask(const base::SharedPtr<base::Task>& task, const Supervision& supervision,
                   pid_t supervisor)
        : m_task(task), m_supervision(supervision), m_supervisor(supervisor)
    {
    }

    void run() override
    {
        m_supervision.leave();
        if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0)
            throw io::UnixIoException::fromErrno("prctl", errno, __FILE__, __LINE__);
        if (::getppid() != m_supervisor)
            return;
        m_task->run();
    }

private:
    base::SharedPtr<base::Task> m_task;
    const Supervision& m_supervision;
    const pid_t m_supervisor;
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
    g_stop.store(false);
    const Supervision supervision;
    for (;;) {
        SupervisedTask supervised(m_task, supervision, ::getpid());
        base::SharedPtr<base::Process> child = base::Process::create(supervised);
        g_child.store(static_cast<pid_t>(child->pid()));
        // One sent while this child was being started goes to it now;
        // those sent before were taken when the last child ended.
        supervision.unblock();
        while (child->isAlive())
            ::sleep(POLL_INTERVAL);
        supervision.block();
        g_child.store(0);
        try {
            // Reaps the child and reports a failure.
            child.reset();
            return;
        } catch (const base::ProcessFailed& failure) {
            const bool again = restart(failure.status());
            // A stop sent until now, also one that came while the child
            // was already dead or during restart(), ends the supervision:
            // the child is not started again, whatever killed it.
            supervision.takePending();
            if (g_stop.load() && (again || failure.status().signalled))
                return;
            if (!again)
                throw;
        }
    }
}

} // namespace util
} // namespace tamrix
