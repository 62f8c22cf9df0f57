/*
 * Runs one woken mail through two steps. writeUnwritten first stores any envelope left over from
 * an earlier failed update; reprocess then runs only if that worked and the mail is due now. run
 * turns the outcome into what happens next: on DONE nothing more, on CANCELLED the mail is pushed
 * back on the frozen queue, and on FAILED it is logged and pushed back. The frozen queue and the
 * unwritten map are shared with the fridge's other fibers and are only referenced here.
 */
#include "libfridge/ReproTask.h"

#include "libbase/Binding.h"
#include "libdebug/Exception.h"
#include "libfridge/Backend.h"
#include "libfridge/FridgeTimeouts.h"
#include "libfridge/Logging.h"
#include "liblog/Log.h"
#include "liblog/MessageProxy.h"
#include "libsmtp/SmtpVariables.h"
#include "libthread/FutureCanceled.h"

namespace tamrix {
namespace fridge {

// Keeps references to the reprocess queue, the frozen queue, the backend and the unwritten map, so
// all of them must outlive the task.
ReproTask::ReproTask(ReprocessQueue& reprocessQueue, FrozenQueue& frozen, const std::string& id,
                     const Backend& backend, const log::Log& log, UnwrittenUpdates& unwritten)
    : m_reprocessQueue(reprocessQueue), m_frozen(frozen), m_id(id), m_backend(backend), m_log(log),
      m_unwritten(unwritten)
{
}

void ReproTask::run()
{
    std::string error;
    // Cleared by writeUnwritten when its write fails or the stored wake time still lies ahead; in
    // either case no reprocessing happens on this pass.
    bool reprocessNow = true;
    Outcome outcome = writeUnwritten(reprocessNow, error);
    if (outcome == DONE && reprocessNow)
        outcome = reprocess(error);

    switch (outcome) {
    case DONE:
        return;
    case CANCELLED:
        // A cancelled job never touched the store, so the mail only waits again, with nothing
        // rewritten.
        m_frozen.push(FreezeData(m_id, base::Timestamp::now() + CALL_CANCELED_TIMEOUT));
        return;
    case FAILED:
        m_log << (logging::ERROR_FRIDGE_REPROCESS_FAILED % base::Binding(smtp::variables::VAR_SMTP_MESSAGE_ID, m_id) %
                  base::Binding(log::VAR_MESSAGE, error));
        // The mail is retried after CALL_ERROR_TIMEOUT. A leftover entry in the unwritten map is
        // written first on that pass.
        m_frozen.push(FreezeData(m_id, base::Timestamp::now() + CALL_ERROR_TIMEOUT));
        return;
    }
}

ReproTask::Outcome ReproTask::writeUnwritten(bool& reprocessNow, std::string& error)
{
    const UnwrittenUpdates::iterator it = m_unwritten.find(m_id);
    if (it == m_unwritten.end())
        return DONE;
    try {
        m_backend.update(m_id, it->second.first, it->second.second);
    } catch (...) {
        // The entry stays in the map, so the next pass retries the write. Reprocessing is skipped,
        // because sending with the stale stored envelope could repeat deliveries.
        error = debug::what();
        reprocessNow = false;
        return FAILED;
    }
    // The mail keeps the wake-up time its last reprocessing gave it.
    const base::Timestamp wakeTime = it->second.second;
    // The entry is dropped only after a successful update, so nothing pending is lost.
    m_unwritten.erase(it);
    // For example, with a pending wake time of now + 30 s the mail goes back to the frozen queue
    // for those 30 s. With a time already past, it is reprocessed at once.
    if (wakeTime > base::Timestamp::now()) {
        m_frozen.push(FreezeData(m_id, wakeTime));
        reprocessNow = false;
    }
    return DONE;
}

ReproTask::Outcome ReproTask::reprocess(std::string& error)
{
    // These locals must live until call returns, because the job holds raw pointers to envelope
    // and freezeTime and the taker writes through them.
    smtp::SmtpEnvelope envelope;
    base::Timestamp storedWakeTime;
    base::Timeout freezeTime(0.0);
    bool finished = false;
    bool cancelled = false;
    bool failed = false;
    // No parking inside a handler: the post waits outside of every catch.
    try {
        base::SharedPtr<io::DiskFile> mail = m_backend.read(m_id, envelope, storedWakeTime);
        // Blocks this fiber until a worker answers. true means the mail is finished; false means
        // the taker has filled in the new envelope and freezeTime.
        finished = m_reprocessQueue.call(ReprocessData(m_id, &envelope, mail, &freezeTime));
    } catch (const thread::FutureCanceled&) {
        cancelled = true;
    } catch (...) {
        failed = true;
        error = debug::what();
    }
    if (cancelled)
        return CANCELLED;
    if (failed)
        return FAILED;

    if (finished) {
        try {
            // A removal failure is logged, and the mail still counts as DONE: it is neither
            // retried nor frozen again.
            m_backend.remove(m_id);
        } catch (...) {
            error = debug::what();
            failed = true;
        }
        if (failed)
            m_log << (logging::ERROR_FRIDGE_REPROCESS_FAILED %
                      base::Binding(smtp::variables::VAR_SMTP_MESSAGE_ID, m_id) % base::Binding(log::VAR_MESSAGE, error));
        return DONE;
    }

    // The taker gives a duration, which is added to now. A freezeTime of 300 s gives a wake time
    // of now + 300 s.
    const base::Timestamp wakeTime = base::Timestamp::now() + freezeTime;
    try {
        m_backend.update(m_id, envelope, wakeTime);
    } catch (...) {
        error = debug::what();
        failed = true;
    }
    if (failed) {
        // The envelope and time are kept for writeUnwritten, so the next pass stores them before
        // any new send. run then re-freezes the mail after CALL_ERROR_TIMEOUT.
        m_unwritten[m_id] = std::make_pair(envelope, wakeTime);
        return FAILED;
    }
    m_frozen.push(FreezeData(m_id, wakeTime));
    return DONE;
}

} // namespace fridge
} // namespace tamrix
