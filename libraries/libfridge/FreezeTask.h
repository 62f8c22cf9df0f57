// The fridge's freeze fiber: takes the mails that threads post to freeze,
// in order, and commits each to the store while fewer than maxFrozenMails
// wait (answer true), refuses it otherwise (answer false, logged at debug
// level), or fails the poster's future with the commit's error. Mails under
// reprocessing have left the frozen-mail queue and do not count. Ends when
// the freeze queue's taking side is cancelled (at the fridge's shutdown).
#pragma once

#include "libfridge/FreezeData.h"
#include "liblog/Log.h"
#include "libthread/JobQueueWorker.h"

namespace tamrix {
namespace fridge {

class Backend;
class GlobalData;

class FreezeTask : public thread::JobQueueWorker<FreezeQueue> {
public:
    FreezeTask(FreezeQueue& freezeQueue, FrozenQueue& frozen, const Backend& backend, const log::Log& log,
               const GlobalData& global);

    bool process(const FreezeData& mail) override;

private:
    FrozenQueue& m_frozen;
    const Backend& m_backend;
    log::Log m_log;
    const GlobalData& m_global;
};

} // namespace fridge
} // namespace tamrix
