/*
 * Chooses on each call: outside a scheduler a plain poll, inside one the calling fiber parks in
 * the running scheduler.
 */
#include "libscheduler/SchedulerSelect.h"

#include "libscheduler/Scheduler.h"

namespace tamrix {
namespace scheduler {

SchedulerSelect::~SchedulerSelect() = default;

std::size_t SchedulerSelect::wait(net::WaitableMap& ready, base::Timeout* timeout)
{
    if (!Scheduler::isRunning())
        return net::DefaultSelect::wait(ready, timeout);
    // ready is filled from events() and then replaced by Scheduler::wait with only the waitables
    // that became ready.
    ready = events();
    return static_cast<std::size_t>(Scheduler::wait(ready, timeout));
}

} // namespace scheduler
} // namespace tamrix
