// The poll-based listener factory bound to SchedulerWait: its listeners, and
// the sockets they accept, park only the calling fiber inside a running
// scheduler and block the thread elsewhere. One process-wide instance.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/posix/DefaultListenerFactory.h"

namespace tamrix {
namespace scheduler {

class SchedulerListenerFactory : public net::DefaultListenerFactory,
                                 public base::Singleton<SchedulerListenerFactory> {
public:
    SchedulerListenerFactory();
    ~SchedulerListenerFactory() override;

    // The poll-based base may be a singleton of its own.
    using base::Singleton<SchedulerListenerFactory>::instance;
};

} // namespace scheduler
} // namespace tamrix
