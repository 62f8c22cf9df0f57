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
// run() returns when a child ended with status 0. A child that failed and
// is not restarted (exited with another status) ends run() with that
// child's base::ProcessFailed, so the failure reaches the caller; a failing
// fork passes through as well.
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
