#include "libscheduler/SchedulerCondition.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libthread/Condition.h"
#include "libthread/Mutex.h"
#include "libthread/Unlocked.h"

#include <list>

namespace tamrix {
namespace scheduler {

// One waiting fiber or thread, on the waiter's own stack. A thread outside
// any scheduler has neither fiber nor scheduler.
struct SchedulerCondition::Waiter {
    Fiber* fiber = nullptr;
    Scheduler* scheduler = nullptr;
    // Taken by signal(): no longer in the list.
    bool signalled = false;
    std::list<Waiter*>::iterator position;
};

class SchedulerCondition::Implementation {
public:
    explicit Implementation(thread::Mutex& mutex) : condition(mutex) {}

    // Threads outside a scheduler wait here.
    thread::Condition condition;
    // In arrival order.
    std::list<Waiter*> waiters;
};

// The held mutex is released while a fiber is parked and taken again, also
// when the fiber is made to unwind.
using thread::Unlocked;

SchedulerCondition::SchedulerCondition(thread::Mutex& mutex)
    : m_mutex(mutex), m_impl(new Implementation(mutex))
{
}

SchedulerCondition::~SchedulerCondition() = default;

void SchedulerCondition::wait()
{
    wait(static_cast<const base::Timeout*>(nullptr));
}

bool SchedulerCondition::wait(const base::Timeout& timeout)
{
    return wait(&timeout);
}

bool SchedulerCondition::wait(const base::Timeout* timeout)
{
    Waiter me;
    if (Scheduler::isRunning()) {
        me.fiber = &Fiber::current();
        me.scheduler = &Scheduler::current();
    }
    me.position = m_impl->waiters.insert(m_impl->waiters.end(), &me);

    // Withdraws the waiter on every way out (the mutex is held then).
    struct Withdraw {
        Withdraw(std::list<Waiter*>& waiters, Waiter& waiter) : m_waiters(waiters), m_waiter(waiter) {}
        ~Withdraw()
        {
            if (!m_waiter.signalled)
                m_waiters.erase(m_waiter.position);
        }
        std::list<Waiter*>& m_waiters;
        Waiter& m_waiter;
    } withdraw(m_impl->waiters, me);

    if (me.scheduler) {
        {
            Unlocked unlocked(m_mutex);
            if (timeout)
                Scheduler::sleep(*timeout);
            else
                Scheduler::pause();
        }
        // signal() took this waiter; if the fiber went on for another reason
        // (its time ran out in the same moment), the wake-up it sent is still
        // on its way and would end the fiber's next, unrelated wait.
        if (me.signalled)
            me.scheduler->discardSignal(*me.fiber);
        return me.signalled;
    }

    if (!timeout) {
        while (!me.signalled)
            m_impl->condition.wait();
        return true;
    }
    const base::Timestamp deadline = base::Timestamp::now() + *timeout;
    while (!me.signalled) {
        const double left = deadline - base::Timestamp::now();
        if (left <= 0.0 || !m_impl->condition.wait(base::Timeout(left)))
            break;
    }
    return me.signalled;
}

void SchedulerCondition::signal()
{
    if (m_impl->waiters.empty())
        return;
    Waiter* waiter = m_impl->waiters.front();
    m_impl->waiters.pop_front();
    waiter->signalled = true;
    // The waiter cannot return before the mutex is released, so its record
    // is still valid here.
    if (waiter->scheduler)
        waiter->scheduler->wakeupAsync(*waiter->fiber);
    else
        m_impl->condition.broadcast();
}

void SchedulerCondition::broadcast()
{
    while (!m_impl->waiters.empty())
        signal();
}

} // namespace scheduler
} // namespace tamrix
