#include "main/SorvaneDaemon.h"

#include "config/Config.h"
#include "config/Options.h"
#include "libbase/Bindings.h"
#include "libbase/SignalDispatcher.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/Path.h"
#include "libldap/LdapLibrary.h"
#include "liblog/Log.h"
#include "libthread/Thread.h"
#include "libutil/InstanceLock.h"
#include "main/CleanupTask.h"
#include "main/DaemonLogging.h"
#include "main/Sorvane.h"

#include <mutex>

namespace tamrix {
namespace sorvane {

namespace {

base::Signals daemonSignals()
{
    base::Signals signals(base::HUP);
    signals.set(base::INT);
    signals.set(base::TERM);
    return signals;
}

// The lock file as the process sees it before the root changes.
io::Path lockFile(const config::Config& config)
{
    io::Path inside(config.daemon.workingDirectory);
    inside.down(config::Config::LOCK_FILE_NAME);
    if (config.daemon.chrootDirectory.empty())
        return inside;
    io::Path outside(config.daemon.chrootDirectory);
    inside.setAbsolute(false);
    outside.append(inside);
    return outside;
}

} // namespace

const SorvaneDaemon::Timing SorvaneDaemon::DEFAULT_TIMING{CleanupTask::MONITOR_PERIOD, Sorvane::RECOVER_DELAY};

SorvaneDaemon::SorvaneDaemon(ModuleFactory& factory, const config::Config& config, int argc,
                             const char* const* argv, const Timing& timing)
    : m_timing(timing), m_config(config), m_arguments(argv, argv + argc), m_lost(false)
{
    if (!config.daemon.workingDirectory.empty())
        m_lock = base::UniquePtr<util::InstanceLock>(new util::InstanceLock(lockFile(config)));
    // The LDAP workers need the client library before the first search.
    if (config.isSet.ldap)
        ::tamrix::ldap::setupLdapLibrary(config.ldap.library);
    m_manager = base::UniquePtr<Sorvane>(new Sorvane(factory, config, m_timing.recoverDelay));
}

SorvaneDaemon::~SorvaneDaemon()
{
    m_manager = base::UniquePtr<Sorvane>();
}

void SorvaneDaemon::afterChangeGidUid()
{
    m_manager->init();
}

void SorvaneDaemon::afterDaemonize()
{
    if (!m_lock.empty())
        m_lock->writePid();
}

::tamrix::log::Log SorvaneDaemon::log()
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    if (m_manager->empty())
        return util::Daemon::log();
    return m_manager->log();
}

void SorvaneDaemon::logFailure(const ::tamrix::log::MessageName& message)
{
    logFailure(message, ::tamrix::log::Log());
}

void SorvaneDaemon::logFailure(const ::tamrix::log::MessageName& message, const ::tamrix::log::Log& fallback)
{
    base::Bindings bindings;
    bindings.set(::tamrix::log::VAR_ERROR, debug::what());
    if (m_manager->empty())
        fallback.log(message, bindings);
    else
        m_manager->log().log(message, bindings);
}

void SorvaneDaemon::run()
{
    // Registered before the first generation starts: the pid file already
    // names this process, and a signal sent now must wait for the
    // dispatcher, not end the process by its default action.
    base::SignalDispatcher& dispatcher = base::Singleton<base::SignalDispatcher>::instance();
    const base::SharedPtr<base::SignalHandler> self = base::fake_shared<base::SignalHandler>(*this);
    dispatcher.add(self, daemonSignals());

    // After daemonising the standard streams lead to the null device, so
    // the log is the only place where these failures can still be read.
    try {
        m_manager->start();
    } catch (...) {
        dispatcher.remove(self, base::SIGNAL_ALL);
        logFailure(ERROR_GENERAL_FATAL);
        throw;
    }

    CleanupTask task(
        m_mutex, *m_manager,
        [this, &dispatcher]() {
            m_lost = true;
            dispatcher.shutdown();
        },
        m_timing.monitorPeriod);
    base::SharedPtr<thread::Thread> monitor;
    try {
        monitor = thread::Thread::create(task);
        dispatcher.run();
        task.stop();
        monitor.reset();
    } catch (...) {
        task.stop();
        try {
            monitor.reset();
        } catch (...) {
            // The first failure is the one worth telling.
        }
        std::lock_guard<thread::Mutex> guard(m_mutex);
        logFailure(ERROR_GENERAL_FATAL);
    }

    dispatcher.remove(self, base::SIGNAL_ALL);

    try {
        m_manager->shutdown();
    } catch (...) {
        logFailure(ERROR_GENERAL_FATAL);
        throw;
    }
}

void SorvaneDaemon::process(base::Signal signal)
{
    switch (signal) {
    case base::HUP:
        reconfigure();
        break;
    case base::INT:
    case base::TERM:
        base::Singleton<base::SignalDispatcher>::instance().shutdown();
        break;
    default:
        break;
    }
}

void SorvaneDaemon::reconfigure()
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    // A failed reload whose restart fails too leaves no generation: the
    // reason must still reach the log the daemon was writing to.
    const ::tamrix::log::Log before = m_manager->empty() ? util::Daemon::log() : m_manager->log();
    try {
        config::Config config;
        config::Options options;
        std::vector<const char*> argv;
        for (const std::string& argument : m_arguments)
            argv.push_back(argument.c_str());
        argv.push_back(nullptr);
        options.parse(static_cast<int>(m_arguments.size()), argv.data());
        if (!options.evaluate(config, &m_config))
            TAMRIX_FAIL("Unexpected display and quit option set.");
        if (config.isSet.ldap)
            ::tamrix::ldap::setupLdapLibrary(config.ldap.library);
        m_manager->reconfigure(config);
        for (const std::string& setting : config.unappliedChanges) {
            base::Bindings bindings;
            bindings.set(VAR_GENERAL_SETTING, setting);
            m_manager->log().log(WARNING_GENERAL_RESTART_NEEDED, bindings);
        }
    } catch (...) {
        logFailure(ERROR_GENERAL_INVALID_CONFIG, before);
    }
}

} // namespace sorvane
} // namespace tamrix
