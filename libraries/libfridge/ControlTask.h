// The fridge's control fiber: every FRIDGE_CTRL_TIMEOUT it releases the
// reprocess fibers that have ended and starts one for each due mail while
// fewer than maxActive run; a flush makes every waiting mail due at once
// (the control files keep their times). Once stopped it cancels the freeze
// queue on both sides and the reprocess queue on its posting side, and
// waits for the running reprocess fibers: jobs no worker has taken come
// back cancelled, taken ones finish.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libfridge/FreezeData.h"
#include "libfridge/ReprocessData.h"
#include "libfridge/ReproTask.h"
#include "liblog/Log.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <utility>

namespace tamrix {
namespace scheduler {
class Fiber;
}

namespace fridge {

class Backend;
class GlobalData;

class ControlTask : public base::Task {
public:
    ControlTask(const Backend& backend, ReprocessQueue& reprocessQueue, FreezeQueue& freezeQueue,
                FrozenQueue& frozen, const log::Log& log, const GlobalData& global);

    void run() override;
    void stop() { m_stop = true; }
    void flush() { m_flush = true; }

private:
    void cleanFinished();
    void startReady();
    void flushMails();

    const Backend& m_backend;
    ReprocessQueue& m_reprocessQueue;
    FreezeQueue& m_freezeQueue;
    FrozenQueue& m_frozen;
    log::Log m_log;
    const GlobalData& m_global;
    std::list<std::pair<base::SharedPtr<ReproTask>, base::SharedPtr<scheduler::Fiber>>> m_running;
    UnwrittenUpdates m_unwritten;
    std::atomic<bool> m_stop;
    std::atomic<bool> m_flush;
};

} // namespace fridge
} // namespace tamrix
