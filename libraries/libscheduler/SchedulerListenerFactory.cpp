/*
 * Hands the process-wide SchedulerWait to the poll-based listener factory, so that its listeners
 * and accepted sockets wait through it.
 */
#include "libscheduler/SchedulerListenerFactory.h"

#include "libscheduler/SchedulerWait.h"

namespace tamrix {
namespace scheduler {

SchedulerListenerFactory::SchedulerListenerFactory()
    : net::DefaultListenerFactory(SchedulerWait::instance())
{
}

SchedulerListenerFactory::~SchedulerListenerFactory() = default;

} // namespace scheduler
} // namespace tamrix
