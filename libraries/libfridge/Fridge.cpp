/*
 * Ties the store, the freeze and control fibers, and the queues together behind one implementation
 * object. run() loads every stored mail into the frozen-mail queue, passing each envelope to the
 * listeners, then runs both fibers on a scheduler of its own until they end. freeze() is called
 * from other threads: it writes the temporary files itself, posts the commit to the freeze fiber,
 * waits for the answer and discards the files on any failure or refusal. shutdown() stops the
 * control fiber and cancels the freeze queue itself when run() has not begun.
 */
#include "libfridge/Fridge.h"

#include "libdebug/Exception.h"
#include "libfridge/Backend.h"
#include "libfridge/ControlTask.h"
#include "libfridge/FreezeData.h"
#include "libfridge/FreezeTask.h"
#include "libfridge/FridgeException.h"
#include "libfridge/FridgeListener.h"
#include "libfridge/GlobalData.h"
#include "libio/SeekableDevice.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libthread/FutureCanceled.h"
#include "libthread/JobQueueSide.h"
#include "libthread/Mutex.h"

#include <exception>
#include <mutex>
#include <vector>

namespace tamrix {
namespace fridge {

namespace {

bool breaksControlLine(const std::string& text)
{
    // The explicit length of 3 keeps the NUL in the set. A plain C string would end at that NUL.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

bool breaksControlLine(const smtp::Xparameter<std::string>& parameter)
{
    return parameter.state() == smtp::XPARAMETER_AVAILABLE && breaksControlLine(parameter.value());
}

// Checks the XCLIENT and XFORWARD text values that the control file writes unchanged. A HELO of
// "a\nb" would otherwise put "b" on a line of its own, which parse would take as a key.
void checkControlValues(const smtp::SmtpEnvelope& envelope)
{
    const smtp::Xclient& xclient = envelope.xclient;
    const smtp::Xforward& xforward = envelope.xforward;
    const bool badName = xclient.name.state() == smtp::XPARAMETER_AVAILABLE && xclient.name.value().isSet() &&
                         breaksControlLine(xclient.name.value().value());
    if (badName || breaksControlLine(xclient.helo) || breaksControlLine(xforward.name) ||
        breaksControlLine(xforward.proto) || breaksControlLine(xforward.helo))
        throw FridgeException("XCLIENT or XFORWARD value with a line break", __FILE__, __LINE__);
}

} // namespace

Fridge::FridgeConfig::FridgeConfig()
    : maxFrozenMails(DEFAULT_MAX_FROZEN_MAILS), maxActive(DEFAULT_MAX_ACTIVE), splitFiles(false)
{
}

class Fridge::Implementation {
public:
    // Members are built in declaration order. control and freezer take references to backend,
    // freezeQueue, frozen and global, which are declared before them.
    Implementation(const FridgeConfig& config, ReprocessQueue& reprocessQueue, const log::Log& log)
        : reprocessQueue(reprocessQueue), backend(config.directory, log, config.splitFiles),
          global(config.maxFrozenMails, config.maxActive), log(log),
          control(backend, reprocessQueue, freezeQueue, frozen, log, global),
          freezer(freezeQueue, frozen, backend, log, global), started(false)
    {
    }

    void cancelQueues()
    {
        freezeQueue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
        reprocessQueue.cancel(thread::JobQueueSides(thread::PRODUCER_SIDE));
    }

    ReprocessQueue& reprocessQueue;
    Backend backend;
    FreezeQueue freezeQueue;
    FrozenQueue frozen;
    GlobalData global;
    log::Log log;
    ControlTask control;
    FreezeTask freezer;
    std::vector<base::SharedPtr<FridgeListener>> listeners;
    thread::Mutex mutex;
    bool started; // guarded by mutex
};

Fridge::Fridge(const FridgeConfig& config, ReprocessQueue& reprocessQueue, const log::Log& log)
    : m_impl(base::make_unique<Implementation>(config, reprocessQueue, log))
{
}

Fridge::~Fridge() = default;

void Fridge::addListener(base::SharedPtr<FridgeListener> listener)
{
    m_impl->listeners.push_back(listener);
}

void Fridge::run()
{
    Implementation& impl = *m_impl;
    {
        std::lock_guard<thread::Mutex> guard(impl.mutex);
        // Set under the mutex before loading starts, so a shutdown that comes afterwards leaves
        // the cancelling of the queues to the control fiber.
        impl.started = true;
    }
    try {
        base::SharedPtr<Backend::Walker> walker = impl.backend.walk();
        std::string id;
        smtp::SmtpEnvelope envelope;
        base::Timestamp wakeTime;
        while (walker->next(id, envelope, wakeTime)) {
            for (const base::SharedPtr<FridgeListener>& listener : impl.listeners)
                listener->onLoad(envelope);
            impl.frozen.push(FreezeData(id, wakeTime));
        }
        // The walker is dropped before the fibers start, once the listing has been read to its
        // end.
        walker.reset();

        scheduler::Scheduler scheduler;
        const base::Timestamp now = base::Timestamp::now();
        scheduler.schedule(scheduler::Fiber::create(impl.freezer), now);
        scheduler.schedule(scheduler::Fiber::create(impl.control), now);
        // Blocks until both fibers have ended.
        scheduler.run();
    } catch (...) {
        // Cancelling the queues keeps freezing threads from waiting on fibers that will never run.
        impl.cancelQueues();
        throw;
    }
}

void Fridge::freeze(const std::string& id, const smtp::SmtpEnvelope& envelope,
                    base::SharedPtr<io::SeekableDevice> mail, const base::Timeout& freezeTime)
{
    checkControlValues(envelope);
    // One wake time goes into both the control file and the queue entry, so the two agree.
    const base::Timestamp wakeTime = base::Timestamp::now() + freezeTime;
    m_impl->backend.write(id, envelope, mail, wakeTime);

    bool accepted = false;
    try {
        // Blocks this thread until the freeze fiber answers, or until the queue is cancelled.
        accepted = m_impl->freezeQueue.call(FreezeData(id, wakeTime));
    } catch (const thread::FutureCanceled&) {
        m_impl->backend.discard(id);
        throw FridgeException("canceled freeze call", __FILE__, __LINE__);
    } catch (const std::exception&) {
        m_impl->backend.discard(id);
        throw;
    } catch (...) {
        m_impl->backend.discard(id);
        throw FridgeException("unknown error", __FILE__, __LINE__);
    }
    if (!accepted) {
        m_impl->backend.discard(id);
        throw FridgeException("no free places in the fridge", __FILE__, __LINE__);
    }
}

void Fridge::shutdown()
{
    m_impl->control.stop();
    std::lock_guard<thread::Mutex> guard(m_impl->mutex);
    // Before run() there is no control fiber to cancel the freeze queue, so pending and later
    // freeze calls are cancelled here instead.
    if (!m_impl->started)
        m_impl->freezeQueue.cancel(thread::CONSUMER_SIDE | thread::PRODUCER_SIDE);
}

void Fridge::flush()
{
    m_impl->control.flush();
}

void Fridge::reconfigure(const FridgeConfig& config)
{
    // Only the two limits change. The directory and splitFiles stay as they were at construction.
    m_impl->global.reconfigure(config.maxFrozenMails, config.maxActive);
}

} // namespace fridge
} // namespace tamrix
