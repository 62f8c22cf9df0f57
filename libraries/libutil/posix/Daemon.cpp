/*
 * Runs a daemon's start-up in a fixed order, with empty hooks that derived daemons may override
 * after each stage. Names are resolved, "/dev/null" is opened and the root changes first, while
 * the old root is still reachable. The pid file is opened as root, before the identity changes. It
 * is filled only after daemonize, so it names the process that keeps running, which is the
 * supervisor when a nanny is used. At the end the pid file is removed, but only when it still
 * holds this process's id.
 */
#include "libutil/Daemon.h"

#include "libbase/Bindings.h"
#include "libbase/Guard.h"
#include "libio/IoException.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "liblog/Catalogue.h"
#include "liblog/Sections.h"
#include "libutil/DaemonConfig.h"
#include "libutil/Nanny.h"
#include "libutil/Unix.h"
#include "libutil/posix/UnixStartup.h"

#include <string>

namespace tamrix {
namespace util {

// Logged by DaemonNanny with the number of the signal that ended a child bound to VAR_SIGNAL.
TAMRIX_LOG_MESSAGE(LOG_DAEMON_TERMINATED, log::sections::LOG_SECTION_GENERAL, log::levels::ERROR,
                   "Daemon terminated by signal %(" + VAR_SIGNAL + ")");

namespace {

// The supervisor of the start-up: logs every child killed by a signal.
class DaemonNanny : public Nanny {
public:
    DaemonNanny(base::Task& task, const log::Log& log) : Nanny(task), m_log(log) {}

    // Only logs; whether the child starts again is left to Nanny::restart, which answers true
    // exactly for a signalled exit.
    bool restart(const base::ExitStatus& status) override
    {
        if (status.signalled) {
            base::Bindings bindings;
            bindings.set(VAR_SIGNAL, std::to_string(status.signal));
            m_log.log(LOG_DAEMON_TERMINATED, bindings);
        }
        return Nanny::restart(status);
    }

private:
    // Held by value as a member, so the nanny does not depend on the Log object passed to its
    // constructor.
    log::Log m_log;
};

} // namespace

Daemon::~Daemon() = default;

// The default is a default-constructed Log; a daemon overrides this to choose where the nanny's
// message goes.
log::Log Daemon::log()
{
    return log::Log();
}

void Daemon::afterChroot() {}

void Daemon::afterChangeGidUid() {}

void Daemon::afterDaemonize() {}

void Daemon::start(const DaemonConfig& config)
{
    // While the user and group databases are reachable.
    const impl::Identity identity =
        impl::lookupIdentity(config.userId.user, config.userId.group);

    // Opened before changeRoot: after it, "/dev/null" would be looked up inside the new root.
    base::SharedPtr<io::DiskFile> null;
    try {
        null = io::DiskFilesystem::instance().openDiskFile(
            "/dev/null", io::OPEN_READ | io::OPEN_WRITE, io::PERM_ALL_RW);
    } catch (const io::IoException&) {
        debug::rethrow("cannot open '/dev/null'");
    }

    if (!config.chrootDirectory.empty())
        changeRoot(config.chrootDirectory);
    afterChroot();

    if (!config.workingDirectory.empty()) {
        try {
            changeDirectory(config.workingDirectory);
        } catch (const io::IoException&) {
            debug::rethrow("cannot open working directory '" + config.workingDirectory.toString() +
                           "'");
        }
    }

    // Opened as root: the file may lie where only root can write.
    int pidfile = -1;
    if (!config.pidFile.empty()) {
        try {
            pidfile = impl::openPidfile(config.pidFile);
        } catch (const io::IoException&) {
            debug::rethrow("cannot open pidfile '" + config.pidFile.toString() + "'");
        }
    }
    // Closes the descriptor if the identity change or daemonize throws before the pid is written;
    // the value -1 means no pid file and is skipped.
    base::Guard<int> pidfileGuard(pidfile, [](int fd) {
        if (fd >= 0)
            impl::closeQuietly(fd);
    });

    impl::assumeIdentity(identity);
    afterChangeGidUid();

    if (config.daemonize)
        daemonize(null, null, null);
    afterDaemonize();

    // The guard is released first because writePid takes the descriptor over and closes it on both
    // success and failure.
    if (pidfile >= 0) {
        pidfileGuard.release();
        try {
            impl::writePid(pidfile);
        } catch (const io::IoException&) {
            debug::rethrow("cannot write pidfile '" + config.pidFile.toString() + "'");
        }
    }

    // With a nanny, run() happens in supervised children while this process only watches, so the
    // pid file names the supervisor.
    if (config.nanny) {
        DaemonNanny nanny(*this, log());
        nanny.run();
    } else {
        run();
    }

    if (!config.pidFile.empty()) {
        try {
            // Only while it still names this process.
            removePidfile(config.pidFile);
        } catch (...) {
            // The daemon has stopped; a pid file left behind is no failure.
        }
    }
}

} // namespace util
} // namespace tamrix
