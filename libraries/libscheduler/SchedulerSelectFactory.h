// Makes SchedulerSelects: selects that park only the calling fiber inside a
// running scheduler. Stateless; one process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/SelectFactory.h"

namespace tamrix {
namespace scheduler {

class SchedulerSelectFactory : public net::SelectFactory,
                               public base::Singleton<SchedulerSelectFactory> {
public:
    ~SchedulerSelectFactory() override;

    // A new, empty SchedulerSelect.
    base::SharedPtr<net::Select> create() override;
};

} // namespace scheduler
} // namespace tamrix
