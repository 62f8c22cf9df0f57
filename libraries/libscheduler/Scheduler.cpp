/*
 * For each parked fiber, timers and I/O registrations are kept in two multimaps, each with a
 * reverse index by fiber, so all registrations of a fiber that goes on can be removed at once.
 * Each pass of run() waits in one epoll select and turns queued signals, ready waitables and due
 * timers into pending wake-ups. It then strips the woken fibers of their remaining registrations
 * and steps each one, passing its WakeupState through handover. Parked fibers reach the loop by
 * switching to the loop fiber recorded in a thread-local. Only the signal set and the awake flag
 * are shared with other threads, under the mutex.
 */
#include "libscheduler/Scheduler.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/Waitable.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/FiberSignaled.h"
#include "libscheduler/posix/EpollSelect.h"
#include "libthread/Locked.h"
#include "libthread/Mutex.h"
#include "libthread/ThreadLocal.h"
#include "libthread/Unlocked.h"

#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace tamrix {
namespace scheduler {

namespace {

// The scheduler whose run() executes on this thread, and the fiber that
// executes it: the one parked fibers switch back to.
thread::ThreadLocal<Scheduler*>& runningScheduler()
{
    // There is one per thread, and only run() sets and clears it.
    static thread::ThreadLocal<Scheduler*> l_scheduler;
    return l_scheduler;
}

thread::ThreadLocal<Fiber*>& loopFiber()
{
    static thread::ThreadLocal<Fiber*> l_fiber;
    return l_fiber;
}

using thread::Locked;
using thread::Unlocked;

} // namespace

class Scheduler::Implementation {
public:
    // Ordered by due time, so processTimers walks it from the front and waitForEvents takes the
    // first entry for its poll limit.
    typedef std::multimap<base::Timestamp, Fiber*> Timers;
    // Several fibers may wait on one waitable, each with its own flags.
    typedef std::multimap<base::SharedPtr<net::Waitable>, std::pair<Fiber*, net::IoFlags>> Io;

    // awake starts true, so a wakeupAsync before the first wait only queues its signal.
    Implementation()
        : select(new EpollSelect()),
          awake(true),
          wakePair(net::DefaultSocketFactory::instance().socketpair())
    {
        // The read end stays registered for the scheduler's whole life, so one byte from
        // wakeupAsync ends any select wait.
        select->add(wakePair.first, net::IO_READ);
    }

    void add(Fiber* fiber, const base::Timestamp& when)
    {
        // The timer's position is kept in rtimers, so flushTimers erases it without a search;
        // multimap iterators stay valid while other entries come and go.
        rtimers.insert(std::make_pair(fiber, timers.insert(std::make_pair(when, fiber))));
    }

    void add(Fiber* fiber, const base::SharedPtr<net::Waitable>& waitable, net::IoFlags flags)
    {
        rio.insert(std::make_pair(fiber, io.insert(std::make_pair(waitable, std::make_pair(fiber, flags)))));
        select->add(waitable, flags);
    }

    // Parks the calling fiber until the loop lets it go on; state receives
    // the reason and the events.
    void deactivate(Fiber* fiber, WakeupState& state)
    {
        TAMRIX_ASSERT(blocked.find(fiber) == blocked.end());
        TAMRIX_ASSERT(pending.find(fiber) == pending.end());
        blocked.insert(fiber);
        // Returns only when activate steps this fiber again, after the loop has put its wake-up
        // state into handover.
        loopFiber().get()->step();
        state.swap(handover);
    }

    void activate(Fiber* fiber, WakeupState& state)
    {
        // A fiber started for the first time does not take its state, so the state stays in
        // handover.
        handover.swap(state);
        try {
            fiber->step();
        } catch (...) {
            // A switch that fails (the fiber has ended meanwhile) changes
            // nothing; the loop goes on with the next fiber.
        }
        // Leaves handover empty for the next activation, whether or not the fiber took its state.
        handover = WakeupState();
    }

    WakeupState& wakeup(Fiber* fiber, WakeupReason reason)
    {
        blocked.erase(fiber);
        // insert keeps an existing entry, so the first reason given in a pass stays, in the order
        // signals, events, timers. Later events still add to that entry. Example: a fiber
        // signalled and timed out in one pass sees REASON_SIGNALED.
        return pending.insert(std::make_pair(fiber, WakeupState(reason))).first->second;
    }

    // Entered and left with the mutex held.
    void waitForEvents(net::WaitableMap& ready)
    {
        // From here on wakeupAsync sends a byte, because the loop may be about to block.
        awake = false;
        base::Timeout timeout;
        base::Timeout* limit = nullptr;
        // With fibers already pending or signals queued, the wait gets a limit instead of going on
        // without end.
        if (!pending.empty() || !signals.empty()) {
            limit = &timeout;
        } else if (!timers.empty()) {
            // Example: if the earliest timer is due in 2.5 s, the limit is 2.5 s. With nothing
            // pending and no timers the limit stays null, and only a ready waitable or the wake
            // byte ends the wait.
            timeout = base::Timeout(timers.begin()->first - base::Timestamp::now());
            limit = &timeout;
        }
        {
            // The mutex is released so that other threads can queue signals and send the byte
            // during the wait.
            Unlocked unlocked(mutex);
            select->wait(ready, limit);
        }
        net::WaitableMap::iterator wake = ready.find(wakePair.first);
        // awake being set again means wakeupAsync sent its byte. Reading it keeps at most one byte
        // in the pair and leaves the socket unreadable for the next wait.
        if (awake || (wake != ready.end() && wake->second.isSet(net::IO_READ))) {
            char byte;
            wakePair.first->recv(&byte, 1);
        }
        awake = true;
        // The wake socket is the loop's own, so only the fibers' waitables are left in ready.
        if (wake != ready.end())
            ready.erase(wake);
    }

    void processSignals()
    {
        for (Fiber* fiber : signals) {
            // A fiber that timed out, got its event or ended meanwhile is
            // not woken: the signal was meant for a wait that is over.
            if (blocked.find(fiber) != blocked.end())
                wakeup(fiber, REASON_SIGNALED);
        }
    }

    // Mutex held.
    void flushSignals() { signals.clear(); }

    void processEvents(const net::WaitableMap& ready)
    {
        for (const auto& entry : ready) {
            const net::IoFlags readyFlags = entry.second;
            auto range = io.equal_range(entry.first);
            for (Io::iterator it = range.first; it != range.second; ++it) {
                const net::IoFlags matched = readyFlags & it->second.second;
                // A waitable reported with empty flags wakes every fiber on it, with empty events.
                // Otherwise a fiber that wants only IO_READ is skipped when just IO_WRITE is
                // ready.
                if (!readyFlags.empty() && matched.empty())
                    continue;
                WakeupState& state = wakeup(it->second.first, REASON_EVENT);
                state.events[entry.first] = matched;
                // count is the number of the fiber's waitables reported ready; the map wait
                // returns it.
                ++state.count;
            }
        }
    }

    void processTimers()
    {
        // The select waits whole milliseconds: a timer due within the next
        // one is taken now rather than polled for again.
        const base::Timestamp due = base::Timestamp::now() + base::Timeout(0.001);
        // Takes timers in due order and stops at the first one later than due. Example: a timer
        // 0.4 ms away is taken in this pass.
        for (Timers::iterator it = timers.begin(); it != timers.end() && !(due < it->first); ++it)
            wakeup(it->second, REASON_TIMEOUT);
    }

    // A fiber that goes on loses every registration and timer it had.
    void flush()
    {
        // Runs before any fiber is stepped, so a woken fiber's registrations, including the
        // waitable pointers made by wait, are gone before its wait returns.
        for (const auto& entry : pending) {
            flushEvents(entry.first);
            flushTimers(entry.first);
        }
    }

    void flushEvents(Fiber* fiber)
    {
        auto range = rio.equal_range(fiber);
        for (auto it = range.first; it != range.second; ++it) {
            const base::SharedPtr<net::Waitable> waitable = it->second->first;
            const net::IoFlags flags = it->second->second.second;
            // The rio entries are erased in bulk below, so the iterators of this loop stay valid.
            io.erase(it->second);
            // Other fibers may wait on the same waitable: the select keeps
            // the flags that any of them still wants.
            net::IoFlags wanted;
            auto others = io.equal_range(waitable);
            for (Io::iterator other = others.first; other != others.second; ++other)
                wanted |= other->second.second;
            // Example: fiber A wants IO_READ and fiber B wants IO_READ and IO_WRITE on one socket.
            // Flushing B removes only IO_WRITE from the select; flushing A removes nothing.
            const net::IoFlags unwanted = flags & ~wanted;
            if (!unwanted.empty())
                select->remove(waitable, unwanted);
        }
        rio.erase(range.first, range.second);
    }

    void flushTimers(Fiber* fiber)
    {
        auto range = rtimers.equal_range(fiber);
        for (auto it = range.first; it != range.second; ++it)
            timers.erase(it->second);
        rtimers.erase(range.first, range.second);
    }

    // Forgets every parked fiber, before the fibers are let go.
    void clear()
    {
        // Only signals is shared with other threads, so only signals is cleared under the mutex.
        timers.clear();
        rtimers.clear();
        io.clear();
        rio.clear();
        blocked.clear();
        pending.clear();
        Locked locked(mutex);
        signals.clear();
    }

    Timers timers;
    std::multimap<Fiber*, Timers::iterator> rtimers;
    Io io;
    std::multimap<Fiber*, Io::iterator> rio;
    // Fibers named by wakeupAsync and not yet processed; guarded by the mutex.
    std::set<Fiber*> signals;
    // Parked fibers without a wake-up yet; run() goes on while this set or pending is non-empty.
    std::set<Fiber*> blocked;
    // Fibers to step in the coming pass, each with its reason and ready events. They are keyed by
    // address, so they are stepped in address order.
    std::map<Fiber*, WakeupState> pending;
    // The wake-up state in transit from activate to the stepped fiber's deactivate.
    WakeupState handover;
    base::SharedPtr<net::Select> select;
    // Guarded by the mutex. It is false while the loop may be blocked in its select, and true once
    // a wake byte was sent or the wait is over.
    bool awake;
    thread::Mutex mutex;
    std::pair<base::SharedPtr<net::Socket>, base::SharedPtr<net::Socket>> wakePair;
};

Scheduler::Scheduler() : m_impl(new Implementation())
{
}

Scheduler::~Scheduler()
{
    // A fiber still parked here can never go on properly: it is asked to
    // end, and unwinds when its owner lets it go.
    m_impl->clear();
    // The fiber running the destructor is not aborted.
    for (const base::SharedPtr<Fiber>& fiber : m_registered) {
        if (fiber->isAlive() && &Fiber::current() != fiber.get())
            fiber->abort();
    }
    while (!m_registered.empty()) {
        // The set entry is erased before the copied reference drops, so the set never holds a
        // fiber while it is being released.
        base::SharedPtr<Fiber> fiber = *m_registered.begin();
        m_registered.erase(m_registered.begin());
    }
}

void Scheduler::run()
{
    // The thread-locals hold one scheduler and one loop fiber, so a nested run on the same thread
    // is refused.
    if (runningScheduler().get() != nullptr)
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", "l_scheduler.value() == 0");
    if (loopFiber().get() != nullptr)
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", "l_fiber.value() == 0");

    // Clears both thread-locals on every way out of run(), including a rethrown failure.
    struct Running {
        explicit Running(Scheduler* scheduler)
        {
            runningScheduler().set(scheduler);
            loopFiber().set(&Fiber::current());
        }
        ~Running()
        {
            loopFiber().set(nullptr);
            runningScheduler().set(nullptr);
        }
    } running(this);

    Implementation& impl = *m_impl;
    // With no fiber scheduled, run() returns at once.
    while (!impl.blocked.empty() || !impl.pending.empty()) {
        net::WaitableMap ready;
        {
            Locked locked(impl.mutex);
            impl.waitForEvents(ready);
            impl.processSignals();
            impl.flushSignals();
        }
        impl.processEvents(ready);
        impl.processTimers();
        impl.flush();

        // A fiber woken by signal() during these activations lands in the emptied pending. It is
        // stepped in the next pass, and the next wait then gets a limit.
        std::map<Fiber*, WakeupState> woken;
        woken.swap(impl.pending);
        std::vector<base::SharedPtr<Fiber>> ended;
        for (auto& entry : woken) {
            impl.activate(entry.first, entry.second);
            // The reference leaves m_registered now but is dropped only below, after every woken
            // fiber has been stepped.
            if (!entry.first->isAlive())
                ended.push_back(unregister(entry.first));
        }
        // Dropping the last reference to a failed fiber throws FiberFailed;
        // the others of this iteration are released all the same.
        std::exception_ptr failure;
        for (base::SharedPtr<Fiber>& fiber : ended) {
            try {
                fiber.reset();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
        // Only the first failure is rethrown, and run() ends with any other fibers still parked.
        if (failure)
            std::rethrow_exception(failure);
    }

    // With nothing parked or pending, every timer, registration and fiber must be gone.
    TAMRIX_ASSERT(m_impl->timers.empty());
    TAMRIX_ASSERT(m_impl->rtimers.empty());
    TAMRIX_ASSERT(m_impl->io.empty());
    TAMRIX_ASSERT(m_impl->rio.empty());
    TAMRIX_ASSERT(m_registered.empty());
}

// Takes an ended fiber out of the scheduler; the caller drops the
// scheduler's reference.
base::SharedPtr<Fiber> Scheduler::unregister(Fiber* fiber)
{
    {
        Locked locked(m_impl->mutex);
        // A queued signal of the ended fiber is dropped, so signals keeps no address of a released
        // fiber.
        m_impl->signals.erase(fiber);
    }
    base::SharedPtr<Fiber> reference;
    auto it = m_registered.find(fiber);
    // A fiber not registered here yields an empty pointer.
    if (it != m_registered.end()) {
        reference = *it;
        m_registered.erase(it);
    }
    return reference;
}

void Scheduler::schedule(base::SharedPtr<Fiber> fiber, const base::Timestamp& when)
{
    Scheduler* running = runningScheduler().get();
    if (running != nullptr && running != this)
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                    "l_scheduler.value() == 0 || l_scheduler.value() == this");
    TAMRIX_ASSERT(m_registered.find(fiber) == m_registered.end());
    Fiber* raw = fiber.get();
    TAMRIX_ASSERT(m_impl->blocked.find(raw) == m_impl->blocked.end());
    // The fiber enters as parked with a timer. processTimers wakes it once when is within a
    // millisecond, and its first activate starts it.
    m_registered.insert(fiber);
    m_impl->add(raw, when);
    m_impl->blocked.insert(raw);
}

void Scheduler::schedule(Fiber& fiber, const base::Timestamp& when)
{
    schedule(base::fake_shared(fiber), when);
}

void Scheduler::wakeupAsync(Fiber& fiber)
{
    Locked locked(m_impl->mutex);
    m_impl->signals.insert(&fiber);
    // While awake is set the loop is not blocked, or it already has a byte to read, so the queued
    // signal is enough.
    if (!m_impl->awake) {
        // At most one byte is outstanding, so this never blocks.
        m_impl->awake = true;
        m_impl->wakePair.second->send("X", 1);
    }
}

void Scheduler::discardSignal(Fiber& fiber)
{
    Locked locked(m_impl->mutex);
    m_impl->signals.erase(&fiber);
}

Scheduler& Scheduler::current()
{
    Scheduler* scheduler = runningScheduler().get();
    if (scheduler == nullptr)
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", "l_scheduler.value() != 0");
    return *scheduler;
}

bool Scheduler::isRunning()
{
    return runningScheduler().get() != nullptr;
}

WakeupReason Scheduler::sleep(const base::Timeout& timeout)
{
    // The fiber has only a timer, so it goes on at the deadline or on a signal, whichever the loop
    // sees first.
    Implementation& impl = *current().m_impl;
    Fiber* fiber = &Fiber::current();
    impl.add(fiber, base::Timestamp::now() + timeout);
    WakeupState state;
    impl.deactivate(fiber, state);
    return state.reason;
}

WakeupReason Scheduler::pause()
{
    Implementation& impl = *current().m_impl;
    WakeupState state;
    // With neither timer nor waitable, only signal() or wakeupAsync ends this park.
    impl.deactivate(&Fiber::current(), state);
    return state.reason;
}

void Scheduler::wait(net::Waitable& waitable, net::IoFlags flags, base::Timeout* timeout)
{
    Implementation& impl = *current().m_impl;
    Fiber* fiber = &Fiber::current();
    if (timeout)
        impl.add(fiber, base::Timestamp::now() + *timeout);
    // The registration does not own the waitable. flush removes it before this fiber goes on,
    // while the caller still keeps the waitable alive.
    impl.add(fiber, base::fake_shared(waitable), flags);
    WakeupState state;
    impl.deactivate(fiber, state);
    // Events are handled before timers in a pass, so a waitable that is ready in the same pass as
    // the time-out counts as ready.
    if (state.reason == REASON_TIMEOUT)
        throw net::OperationTimedOut("wait", __FILE__, __LINE__);
    if (state.reason == REASON_SIGNALED)
        throw FiberSignaled(__FILE__, __LINE__);
}

std::uint64_t Scheduler::wait(net::WaitableMap& ready, base::Timeout* timeout)
{
    Implementation& impl = *current().m_impl;
    Fiber* fiber = &Fiber::current();
    const base::Timestamp start = base::Timestamp::now();
    if (timeout)
        impl.add(fiber, start + *timeout);
    for (const auto& entry : ready)
        impl.add(fiber, entry.first, entry.second);
    WakeupState state;
    impl.deactivate(fiber, state);
    // ready now holds only the waitables that became ready, with their matched flags.
    ready.swap(state.events);
    // Example: a 5 s time-out woken after 1.2 s leaves 3.8 s.
    if (timeout) {
        // A timer is taken up to a millisecond early: the time is up all the same.
        if (state.reason == REASON_TIMEOUT)
            *timeout = base::Timeout(0.0);
        else
            *timeout -= base::Timeout(base::Timestamp::now() - start);
    }
    // ready and the time-out are both updated before the signal is thrown.
    if (state.reason == REASON_SIGNALED)
        throw FiberSignaled(__FILE__, __LINE__);
    return state.count;
}

void Scheduler::signal(Fiber& fiber)
{
    if (!isRunning())
        return;
    Implementation& impl = *current().m_impl;
    // A fiber that is already pending keeps its first reason, and a fiber not parked is left
    // alone.
    if (impl.blocked.find(&fiber) != impl.blocked.end())
        impl.wakeup(&fiber, REASON_SIGNALED);
}

} // namespace scheduler
} // namespace tamrix
