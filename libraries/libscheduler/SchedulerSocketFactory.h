// The poll-based socket factory bound to SchedulerWait: its sockets park
// only the calling fiber inside a running scheduler and block the thread
// elsewhere. Its listener factory is SchedulerListenerFactory's instance.
// One process-wide instance; failures are those of the poll-based factory.
#pragma once

#include "libbase/Singleton.h"
#include "libnet/posix/DefaultSocketFactory.h"

namespace tamrix {
namespace scheduler {

class SchedulerSocketFactory : public net::DefaultSocketFactory,
                               public base::Singleton<SchedulerSocketFactory> {
public:
    SchedulerSocketFactory();
    ~SchedulerSocketFactory() override;

    // The poll-based base may be a singleton of its own.
    using base::Singleton<SchedulerSocketFactory>::instance;

    net::ListenerFactory& listenerFactory() override;
};

} // namespace scheduler
} // namespace tamrix
