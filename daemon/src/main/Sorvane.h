// The generation manager: owns the management module (whose statistics
// outlive every generation) and the list of generations in the order of
// their building, the last being current and the others draining. It
// builds the first generation, initialises and starts it, replaces the
// current one on reconfigure() with a hand-over, drops draining ones once
// nothing in them is alive (cleanup()), and on monitor() replaces a broken
// current generation with a hand-over or a dead one without (all others
// shut down first), then pauses the recovery delay.
//
// Failures: a new generation's failing construction or init() leaves
// everything as it was and propagates; a failing start() is logged as
// CRITICAL_RECONFIGURE_ERROR, every generation is shut down, a fresh one is
// built from the same configuration and started, and the first failure is
// raised again. When a recovery fails after the old generations were shut
// down the list may stay empty: every operation needing a current
// generation then fails its check. No lock of its own: the daemon mutex
// serialises every call.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libbase/Virtual.h"
#include "mgmt/MgmtModule.h"

#include <cstddef>
#include <list>

namespace tamrix {
namespace log {
class Log;
}
namespace sorvane {
namespace config {
class Config;
}

class ModuleFactory;
class SorvaneModule;

class Sorvane : public base::Virtual {
public:
    // The pause after replacing a broken or dead current generation, so a
    // generation that fails at once is not rebuilt in a tight loop.
    static const base::Timeout RECOVER_DELAY;

    // The factory must outlive the manager.
    Sorvane(ModuleFactory& factory, const config::Config& config,
            const base::Timeout& recoverDelay = RECOVER_DELAY);
    ~Sorvane() override;
    Sorvane(const Sorvane&) = delete;
    Sorvane& operator=(const Sorvane&) = delete;

    bool empty() const { return m_modules.empty(); }
    std::size_t size() const { return m_modules.size(); }
    SorvaneModule& current();
    const SorvaneModule& current() const;
    const config::Config& config() const;
    log::Log& log();
    mgmt::MgmtModule& mgmt() { return m_mgmt; }

    void init();
    void start();
    void shutdown();
    void reconfigure(const config::Config& config);
    void monitor();
    void cleanup();

private:
    using Generation = base::SharedPtr<SorvaneModule>;

    // Appends a generation built without predecessor, then initialises and
    // starts it.
    void restart(const config::Config& config);
    // Only at the daemon's start, before the first generation accepts
    // mail: a generation started later (reload, recovery) shares the spool
    // directory with sessions of earlier generations that may still write
    // their spool files. The daemon's lock on its working directory keeps
    // another instance's files out of reach. A failure is logged (a file
    // that stays by its name); the daemon starts anyway.
    void removeSpoolLeftovers();

    ModuleFactory& m_factory;
    const base::Timeout m_recoverDelay;
    mgmt::MgmtModule m_mgmt;
    std::list<Generation> m_modules;
};

} // namespace sorvane
} // namespace tamrix
