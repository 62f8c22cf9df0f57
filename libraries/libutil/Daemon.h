// The base of a daemon's main task and its Unix start-up. start(config)
// looks up the user and group, opens the null device, changes the root and
// the working directory, opens the pid file (still as root), gives up root
// (supplementary groups, group, user), detaches into the background, writes
// the pid file and runs the task, directly or under the supervisor (Nanny,
// which logs LOG_DAEMON_TERMINATED through log() for every child killed by
// a signal and starts it again); when the run returns normally the pid file
// is removed if it still holds this process's id. Hooks let the subclass act after the root change, after the
// identity change and after detaching; they must start no threads, since
// the process forks later.
//
// Failures end start() with an exception and the step's prefix in front of
// its message: "cannot open '/dev/null'", "cannot open working directory
// '<path>'", "cannot open pidfile '<path>'", "cannot write pidfile
// '<path>'"; lookups, the root change, the identity change and detaching
// fail as the functions of Unix.h. An exception from the task, or the
// failure of a supervised child that is not restarted, passes through and
// leaves the pid file in place; a failing removal is ignored.
#pragma once

#include "libbase/Task.h"
#include "liblog/Log.h"
#include "liblog/MessageInfo.h"

#include <string>

namespace tamrix {
namespace util {

struct DaemonConfig;

// The binding of the signal number in LOG_DAEMON_TERMINATED.
inline const std::string VAR_SIGNAL = "signal";
// ERROR, section general: "Daemon terminated by signal %(signal)".
extern const log::MessageName LOG_DAEMON_TERMINATED;

class Daemon : public base::Task {
public:
    ~Daemon() override;

    // Returns when the task has ended.
    void start(const DaemonConfig& config);

    // The log the supervisor writes to; none by default.
    virtual ::tamrix::log::Log log();
    virtual void afterChroot();
    virtual void afterChangeGidUid();
    virtual void afterDaemonize();
};

} // namespace util
} // namespace tamrix
