// The poll-based select whose wait parks only the calling fiber inside a
// running scheduler (the scheduler's one poll covers its waitables) and
// blocks the thread in poll elsewhere. Registrations work as in the
// poll-based select. Inside a scheduler a signal to the fiber throws
// FiberSignaled; a time-out returns 0.
#pragma once

#include "libnet/posix/DefaultSelect.h"

namespace tamrix {
namespace scheduler {

class SchedulerSelect : public net::DefaultSelect {
public:
    ~SchedulerSelect() override;

    using net::Select::wait;
    std::size_t wait(net::WaitableMap& ready, base::Timeout* timeout) override;
};

} // namespace scheduler
} // namespace tamrix
