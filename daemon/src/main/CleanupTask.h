// The monitor thread's task: every period, under the daemon mutex, one
// supervision pass of the manager (monitor(), then cleanup()), until
// running is cleared; the flag is read at the top of each loop, so a stop
// waits for at most one period and one pass. A failure of a pass ends the
// task at once: it is logged as ERROR_GENERAL_FATAL to the current
// generation's log, and when the failure left no generation at all, lost()
// becomes true and onLoss runs (the daemon stops as on SIGTERM), since a
// daemon with no listener and no supervision must not live on unnoticed.
// run() itself never throws.
#pragma once

#include "libbase/Task.h"
#include "libbase/Timeout.h"

#include <atomic>
#include <functional>

namespace tamrix {
namespace thread {
class Mutex;
}
namespace sorvane {

class Sorvane;

class CleanupTask : public base::Task {
public:
    static const base::Timeout MONITOR_PERIOD;

    CleanupTask(thread::Mutex& mutex, Sorvane& manager, std::function<void()> onLoss,
                const base::Timeout& period = MONITOR_PERIOD);
    ~CleanupTask() override;

    void run() override;
    void stop() { m_running = false; }
    bool failed() const { return m_failed; }
    bool lost() const { return m_lost; }

private:
    thread::Mutex& m_mutex;
    Sorvane& m_manager;
    const std::function<void()> m_onLoss;
    const base::Timeout m_period;
    std::atomic<bool> m_running;
    std::atomic<bool> m_failed;
    std::atomic<bool> m_lost;
};

} // namespace sorvane
} // namespace tamrix
