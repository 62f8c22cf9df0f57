/*
 * Keeps the daemon's generations in a list, with the oldest at the front and the current one at
 * the back. A reconfiguration appends a successor built from the current generation, and older
 * generations stay until cleanup() finds them neither alive nor current. monitor() repairs a
 * failing newest generation by reconfiguring it while it is alive and by a full restart when it is
 * dead. init() and start() expect exactly the one generation the constructor made.
 */
#include "main/Sorvane.h"

#include "common/Logging.h"
#include "common/Product.h"
#include "config/Config.h"
#include "libbase/Bindings.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Spooler.h"
#include "liblog/Log.h"
#include "libsdkpp/Version.h"
#include "libthread/Thread.h"
#include "main/DaemonLogging.h"
#include "main/SorvaneModule.h"

#include <exception>

namespace tamrix {
namespace sorvane {

const base::Timeout Sorvane::RECOVER_DELAY(3.0);

Sorvane::Sorvane(ModuleFactory& factory, const config::Config& config, const base::Timeout& recoverDelay)
    : m_factory(factory), m_recoverDelay(recoverDelay), m_mgmt(sdkpp::vcsid(), common::SORVANE_VCSID)
{
    m_modules.push_back(Generation(new SorvaneModule(m_factory, m_mgmt, config, nullptr)));
}

Sorvane::~Sorvane()
{
    // Generations are destroyed oldest first, without the shutdown() call that shutdown() makes.
    while (!m_modules.empty())
        m_modules.pop_front();
}

SorvaneModule& Sorvane::current()
{
    TAMRIX_ASSERT(!m_modules.empty());
    return *m_modules.back();
}

const SorvaneModule& Sorvane::current() const
{
    TAMRIX_ASSERT(!m_modules.empty());
    return *m_modules.back();
}

const config::Config& Sorvane::config() const
{
    return current().config();
}

log::Log& Sorvane::log()
{
    return current().log();
}

void Sorvane::init()
{
    TAMRIX_ASSERT(m_modules.size() == 1);
    current().init();
}

void Sorvane::start()
{
    TAMRIX_ASSERT(m_modules.size() == 1);
    base::Bindings bindings;
    bindings.set(common::VAR_GENERAL_VERSION, common::SORVANE_VERSION);
    log().log(common::NOTICE_GENERAL_START, bindings);
    // Runs before the generation starts, so the spool holds only files an earlier run left.
    removeSpoolLeftovers();
    current().start();
}

void Sorvane::removeSpoolLeftovers()
{
    try {
        const auto kept = [this](const io::Path& path, const io::IoException& e) {
            base::Bindings bindings;
            bindings.set(VAR_GENERAL_FILE, path.toString());
            bindings.set(log::VAR_ERROR, e.message());
            log().log(WARNING_GENERAL_SPOOL_LEFTOVER_KEPT, bindings);
        };
        // kept logs a warning for each file the spooler could not remove; a count of zero logs
        // nothing.
        const std::size_t removed = io::Spooler(config().smtpin.spooler).removeLeftovers(kept);
        if (removed == 0)
            return;
        base::Bindings bindings;
        bindings.set(VAR_GENERAL_NFILES, static_cast<std::uint64_t>(removed));
        log().log(NOTICE_GENERAL_SPOOL_LEFTOVERS, bindings);
    } catch (...) {
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, debug::what());
        log().log(WARNING_GENERAL_SPOOL_LEFTOVERS, bindings);
    }
}

void Sorvane::shutdown()
{
    if (!m_modules.empty())
        log() << common::NOTICE_GENERAL_SHUTDOWN;
    while (!m_modules.empty()) {
        m_modules.front()->shutdown();
        m_modules.pop_front();
    }
}

void Sorvane::restart(const config::Config& config)
{
    m_modules.push_back(Generation(new SorvaneModule(m_factory, m_mgmt, config, nullptr)));
    current().init();
    current().start();
}

void Sorvane::reconfigure(const config::Config& config)
{
    log() << common::NOTICE_GENERAL_RECONFIGURE;
    // The current generation is the predecessor; init() runs before the push, so a failing init
    // throws with the list unchanged.
    Generation next(new SorvaneModule(m_factory, m_mgmt, config, &current()));
    next->init();
    m_modules.push_back(next);
    try {
        next->start();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        base::Bindings bindings;
        bindings.set(log::VAR_ERROR, debug::what());
        next->log().log(CRITICAL_RECONFIGURE_ERROR, bindings);
        shutdown();
        next.reset();
        restart(config);
        std::rethrow_exception(failure);
    }
}

void Sorvane::monitor()
{
    TAMRIX_ASSERT(!m_modules.empty());
    for (const Generation& generation : m_modules)
        if (generation != m_modules.back())
            generation->monitor();
    SorvaneModule& newest = current();
    if (newest.monitor())
        return;
    // Copied first: the generation that holds the configuration goes away.
    const config::Config config(newest.config());
    if (newest.isAlive()) {
        newest.log() << CRITICAL_BROKEN_MODULE;
        reconfigure(config);
    } else {
        newest.log() << CRITICAL_DEAD_MODULE;
        shutdown();
        // If building the new generation throws here, the list stays empty, which is the case
        // CleanupTask reports as lost.
        restart(config);
    }
    // Waits after any recovery, still inside the pass, before the next check.
    thread::Thread::sleep(m_recoverDelay);
}

void Sorvane::cleanup()
{
    for (std::list<Generation>::iterator it = m_modules.begin(); it != m_modules.end();) {
        SorvaneModule& generation = **it;
        // The newest generation is never removed, so the list keeps at least one; erase returns
        // the next iterator.
        if (generation.isAlive() || generation.isCurrent() || *it == m_modules.back()) {
            ++it;
            continue;
        }
        generation.shutdown();
        it = m_modules.erase(it);
    }
    TAMRIX_ASSERT(!m_modules.empty());
}

} // namespace sorvane
} // namespace tamrix
