/*
 * Runs the fridge's control loop on a fiber. Each pass reaps the reprocess fibers that have ended,
 * starts new ones for due mails, and then either performs a pending flush or sleeps for
 * FRIDGE_CTRL_TIMEOUT. stop() and flush() only set atomic flags that the loop reads on its next
 * pass. Every ReproTask it starts gets the mail's id and the shared m_unwritten record, and the
 * mail leaves the frozen-mail queue once its fiber is scheduled.
 */
#include "libfridge/ControlTask.h"

#include "libbase/Binding.h"
#include "libdebug/Exception.h"
#include "libfridge/FridgeTimeouts.h"
#include "libfridge/GlobalData.h"
#include "libfridge/Logging.h"
#include "liblog/MessageProxy.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libsmtp/SmtpVariables.h"
#include "libthread/JobQueueSide.h"

#include <string>
#include <vector>

namespace tamrix {
namespace fridge {

ControlTask::ControlTask(const Backend& backend, ReprocessQueue& reprocessQueue, FreezeQueue& freezeQueue,
                         FrozenQueue& frozen, const log::Log& log, const GlobalData& global)
    : m_backend(backend), m_reprocessQueue(reprocessQueue), m_freezeQueue(freezeQueue), m_frozen(frozen),
      m_log(log), m_global(global), m_stop(false), m_flush(false)
{
}

void ControlTask::run()
{
    while (!m_stop) {
        cleanFinished();
        startReady();
        if (m_stop)
            break;
        if (m_flush) {
            flushMails();
            // The continue skips the sleep, so mails that the flush made due start on the very
            // next pass.
            continue;
        }
        scheduler::Scheduler::sleep(FRIDGE_CTRL_TIMEOUT);
    }

    m_freezeQueue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
    m_reprocessQueue.cancel(thread::JobQueueSides(thread::PRODUCER_SIDE));
    // Waits until every running reprocess fiber has ended, reaping each one as it finishes.
    for (;;) {
        cleanFinished();
        if (m_running.empty())
            return;
        scheduler::Scheduler::sleep(FRIDGE_CTRL_TIMEOUT);
    }
}

void ControlTask::startReady()
{
    if (m_frozen.empty())
        return;
    const std::uint32_t max = m_global.maxActive();
    const base::Timestamp now = base::Timestamp::now();
    // maxActive is read once per pass. For example, with a limit of 4, three running fibers and
    // two due mails, only one fiber starts this pass.
    while (m_running.size() < max && !m_stop && !m_frozen.empty() && m_frozen.top().wakeTime <= now) {
        base::SharedPtr<ReproTask> task = base::make_shared<ReproTask>(m_reprocessQueue, m_frozen, m_frozen.top().id,
                                                                        m_backend, m_log, m_unwritten);
        base::SharedPtr<scheduler::Fiber> fiber = scheduler::Fiber::create(task);
        m_running.push_back(std::make_pair(task, fiber));
        scheduler::Scheduler::current().schedule(fiber, now);
        // The pop comes after top() has been used to build the task, so the mail removed is the
        // one just started.
        m_frozen.pop();
    }
}

void ControlTask::cleanFinished()
{
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (it->second->isAlive()) {
            ++it;
            continue;
        }
        std::string error;
        bool failed = false;
        try {
            // Releasing the finished fiber may rethrow its error. The error is logged at debug
            // level, and the entry is erased whether or not it failed.
            it->second.reset();
        } catch (...) {
            failed = true;
            error = debug::what();
        }
        if (failed)
            m_log << (logging::DEBUG_FRIDGE_REPROTASK_FAILED %
                      base::Binding(smtp::variables::VAR_SMTP_MESSAGE_ID, it->first->id()) %
                      base::Binding(log::VAR_MESSAGE, error));
        it = m_running.erase(it);
    }
}

void ControlTask::flushMails()
{
    const base::Timestamp now = base::Timestamp::now();
    std::vector<FreezeData> mails;
    while (!m_frozen.empty()) {
        mails.push_back(m_frozen.top());
        m_frozen.pop();
    }
    for (FreezeData& mail : mails) {
        // After this every mail has the same wake time, so their order among each other in the
        // heap is unspecified.
        mail.wakeTime = now;
        m_frozen.push(mail);
    }
    m_flush = false;
}

} // namespace fridge
} // namespace tamrix
