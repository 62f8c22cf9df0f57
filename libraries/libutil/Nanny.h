// The supervisor: runs a task in a child process and starts it again when
// restart() says so, which the base rule does exactly when the child was
// killed by a signal. While a child runs, SIGHUP, SIGINT, SIGQUIT, SIGTERM,
// SIGUSR1 and SIGUSR2 sent to the supervisor are passed on to it; the end
// of a child is noticed within about a second. A child ends with its
// supervisor: when the supervisor dies (even by SIGKILL) the child gets
// SIGTERM, and a child whose supervisor died before it could ask for that
// returns at once. run() must therefore be called on a thread that lives as
// long as the supervisor, the main thread.
//
// The supervisor's handling of the six signals is in force for the whole
// of run(); between two children they are held back rather than left to
// their default actions, so none of them kills the supervisor there. A
// child starts with the actions and the mask the process had before run().
// A stop (SIGINT or SIGTERM) that reaches the supervisor is remembered:
// once the current child has ended, by whatever signal (the stop itself
// among them) or with status 0, no further child is started and run()
// returns. Another of the six that comes between two children is dropped,
// not passed on to the next one (but for one sent as that child starts).
//
// run() returns when a child ended with status 0. A child that failed and
// is not restarted (exited with another status) ends run() with that
// child's base::ProcessFailed, so the failure reaches the caller; a failing
// fork passes through as well. restart() is asked after every failed child,
// also when a stop makes the answer moot.
#pragma once

#include "libbase/ExitStatus.h"
#include "libbase/SharedPtr.h"
#include "libbase/Task.h"

namespace tamrix {
namespace util {

class Nanny : public base::Task {
public:
    explicit Nanny(const base::SharedPtr<base::Task>& task);
    // The task is not owned.
    explicit Nanny(base::Task& task);
    ~Nanny() override;

    void run() override;
    // Whether to start the task again after its child ended abnormally.
    virtual bool restart(const base::ExitStatus& status);

private:
    base::SharedPtr<base::Task> m_task;
};

} // namespace util
} // namespace tamrix
