/*
 * Each create() returns a new SchedulerSelect under shared ownership; the factory keeps no state.
 */
#include "libscheduler/SchedulerSelectFactory.h"

#include "libscheduler/SchedulerSelect.h"

namespace tamrix {
namespace scheduler {

SchedulerSelectFactory::~SchedulerSelectFactory() = default;

base::SharedPtr<net::Select> SchedulerSelectFactory::create()
{
    return base::SharedPtr<net::Select>(new SchedulerSelect());
}

} // namespace scheduler
} // namespace tamrix
