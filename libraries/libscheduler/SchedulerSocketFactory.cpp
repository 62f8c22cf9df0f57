/*
 * Sets up the process-wide socket factory: its sockets wait through SchedulerWait, and its
 * listeners come from SchedulerListenerFactory's singleton.
 */
#include "libscheduler/SchedulerSocketFactory.h"

#include "libscheduler/SchedulerListenerFactory.h"
#include "libscheduler/SchedulerWait.h"

namespace tamrix {
namespace scheduler {

SchedulerSocketFactory::SchedulerSocketFactory() : net::DefaultSocketFactory(SchedulerWait::instance())
{
}

SchedulerSocketFactory::~SchedulerSocketFactory() = default;

net::ListenerFactory& SchedulerSocketFactory::listenerFactory()
{
    return SchedulerListenerFactory::instance();
}

} // namespace scheduler
} // namespace tamrix
