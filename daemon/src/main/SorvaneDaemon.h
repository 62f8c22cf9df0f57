// The daemon object: plugs the generation manager into the Unix start-up
// and runs the daemon on the main thread as a signal loop. Given the
// start-up configuration (which must outlive it and against which every
// SIGHUP compares), the command line (copied deep here, so the process's
// own argv may be scrubbed) and the module factory. Owns the daemon mutex,
// which serialises the SIGHUP handling, the monitor thread's passes and
// log(); sets up the LDAP client library before the first generation is
// built when LDAP is on.
//
// Before anything else, when a working directory is configured, it takes
// the lock file there (InstanceLock; through the new root's path when the
// root is to change), which it holds for its whole life: a second daemon
// on the same working directory would take this one's spool files for
// leftovers and remove them, so it must fail here, before it binds a
// socket, truncates a pid file or removes anything. The lock's refusal
// propagates from the constructor. Every process of the start shares the
// lock (detaching, the supervisor and its children); afterDaemonize()
// writes the detached process's pid into the file.
//
// run() starts the first generation, registers for SIGHUP, SIGINT and
// SIGTERM, starts the monitor thread and dispatches signals until SIGINT or
// SIGTERM; then it joins the monitor thread, drops the registration and
// shuts every generation down. A failure of the first start or the final
// shutdown is logged as ERROR_GENERAL_FATAL (the standard streams may lead
// nowhere by then) and propagates. A SIGHUP re-reads the command line and
// the configuration file and reconfigures; any failure is logged as
// ERROR_GENERAL_INVALID_CONFIG and the daemon runs on. When a failed
// recovery leaves no generation the daemon stops as on SIGTERM and lost()
// tells the caller to exit with a failure.
#pragma once

#include "libbase/SignalHandler.h"
#include "libbase/Timeout.h"
#include "libbase/UniquePtr.h"
#include "libthread/Mutex.h"
#include "libutil/Daemon.h"

#include <atomic>
#include <string>
#include <vector>

namespace tamrix {
namespace util {
class InstanceLock;
}
namespace sorvane {
namespace config {
class Config;
}

class ModuleFactory;
class Sorvane;

class SorvaneDaemon : public util::Daemon, public base::SignalHandler {
public:
    struct Timing {
        base::Timeout monitorPeriod;
        base::Timeout recoverDelay;
    };
    static const Timing DEFAULT_TIMING;

    SorvaneDaemon(ModuleFactory& factory, const config::Config& config, int argc, const char* const* argv,
                  const Timing& timing = DEFAULT_TIMING);
    ~SorvaneDaemon() override;
    SorvaneDaemon(const SorvaneDaemon&) = delete;
    SorvaneDaemon& operator=(const SorvaneDaemon&) = delete;

    // util::Daemon
    void run() override;
    ::tamrix::log::Log log() override;
    void afterChangeGidUid() override;
    void afterDaemonize() override;

    // base::SignalHandler
    void process(base::Signal signal) override;

    bool lost() const { return m_lost; }

private:
    void reconfigure();
    void logFailure(const ::tamrix::log::MessageName& message);
    // The fallback is written to when no generation is left.
    void logFailure(const ::tamrix::log::MessageName& message, const ::tamrix::log::Log& fallback);

    const Timing m_timing;
    thread::Mutex m_mutex;
    // Released last, after every generation is gone.
    base::UniquePtr<util::InstanceLock> m_lock;
    base::UniquePtr<Sorvane> m_manager;
    const config::Config& m_config;
    const std::vector<std::string> m_arguments;
    std::atomic<bool> m_lost;
};

} // namespace sorvane
} // namespace tamrix
