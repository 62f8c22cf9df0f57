/*
 * Runs the monitor thread's supervision loop against the Sorvane manager and holds the mutex
 * passed in for each pass. The three flags are atomics, so stop(), failed() and lost() may be
 * called from other threads while run() loops.
 */
#include "main/CleanupTask.h"

#include "libbase/Bindings.h"
#include "libdebug/Exception.h"
#include "liblog/Log.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"
#include "main/DaemonLogging.h"
#include "main/Sorvane.h"

#include <mutex>

namespace tamrix {
namespace sorvane {

const base::Timeout CleanupTask::MONITOR_PERIOD(1.0);

CleanupTask::CleanupTask(thread::Mutex& mutex, Sorvane& manager, std::function<void()> onLoss,
                         const base::Timeout& period)
    : m_mutex(mutex),
      m_manager(manager),
      m_onLoss(std::move(onLoss)),
      m_period(period),
      m_running(true),
      m_failed(false),
      m_lost(false)
{
}

CleanupTask::~CleanupTask() = default;

void CleanupTask::run()
{
    while (m_running) {
        // Sleeps before each pass, so the first pass comes one period after run() starts.
        thread::Thread::sleep(m_period);
        bool lost = false;
        {
            std::lock_guard<thread::Mutex> guard(m_mutex);
            // Kept from before the pass: a failed recovery may leave no
            // generation whose log could tell of it.
            const log::Log log = m_manager.empty() ? log::Log() : m_manager.log();
            try {
                m_manager.monitor();
                m_manager.cleanup();
                // Leaves the guard's scope, so the mutex is free during the next sleep.
                continue;
            } catch (...) {
                m_failed = true;
                // This is checked after the failure: a recovery that shut every generation down
                // and could not build a new one leaves the manager empty.
                lost = m_manager.empty();
                base::Bindings bindings;
                bindings.set(log::VAR_ERROR, debug::what());
                (m_manager.empty() ? log : m_manager.log()).log(ERROR_GENERAL_FATAL, bindings);
            }
        }
        // onLoss runs after the guard is released, outside the mutex.
        if (lost) {
            m_lost = true;
            if (m_onLoss)
                m_onLoss();
        }
        return;
    }
}

} // namespace sorvane
} // namespace tamrix
