// The accept loop of a server. Each pass waits up to the accept time-out for
// a listener to become readable (or only sleeps, once stopped or at the
// connection limit, so that new clients wait in the kernel's backlog),
// collects the connections that have ended (counting failed ones as
// errors), accepts every queued connection up to the limit, makes a
// protocol task for each and schedules it, and after SHUTDOWN_ALL asks the
// running protocols to end. The loop returns once it is stopped and no
// connection is left; any failure inside a pass counts one error and the
// loop goes on, except an accept that fails for want of descriptors or
// memory (EMFILE, ENFILE, ENOMEM, ENOBUFS): then the loop pauses for
// RESOURCE_PAUSE seconds before it tries again, and counts nothing.
//
// shutdown, errors and connections may be called from other threads. The
// mutex guards the flags, the error count and the task set, and is never
// held while waiting, creating or scheduling a protocol, or releasing ended
// tasks. It is held around each accept (which never waits), so that when
// shutdown returns the loop takes no further connection: a successor that
// starts then on the same listening socket is the only one to accept.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libnet/Select.h"
#include "libserver/ShutdownMode.h"
#include "libthread/Mutex.h"

#include <cstdint>
#include <set>

namespace tamrix {
namespace net {
class Listener;
}

namespace server {

class ProtocolFactory;
class ProtocolTask;
class ServerTaskScheduler;
struct ServerConfig;

class ListenerTask : public base::Task {
public:
    // Seconds the loop waits after an accept found no descriptor or memory.
    static constexpr double RESOURCE_PAUSE = 0.1;

    // The configuration is the server's copy and outlives the task.
    ListenerTask(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory,
                 base::SharedPtr<ServerTaskScheduler> scheduler, base::SharedPtr<net::Select> select);
    ~ListenerTask() override;

    void run() override;
    // Stops accepting before it returns; SHUTDOWN_ALL also asks the running
    // protocols to end.
    // A later SHUTDOWN_LISTENERS does not withdraw an earlier SHUTDOWN_ALL.
    void shutdown(ShutdownMode mode);
    // The errors since the previous call.
    int errors();
    // The connections running now.
    unsigned int connections() const;

private:
    // Each entered and left with the mutex held.
    void waitForEvents(net::WaitableMap& ready);
    void cleanupFinishedProtocols();
    void acceptQueuedConnections(const net::WaitableMap& ready);
    void acceptQueuedConnections(net::Listener& listener);
    void propagateShutdownSignal();
    void pauseAccepting();

    bool belowLimit() const;

    const ServerConfig& m_config;
    base::SharedPtr<ProtocolFactory> m_factory;
    base::SharedPtr<ServerTaskScheduler> m_scheduler;
    base::SharedPtr<net::Select> m_select;
    int32_t m_errors;
    std::set<base::SharedPtr<ProtocolTask>> m_tasks;
    bool m_accepting;
    bool m_propagate;
    // An accept failed for want of resources in this pass.
    bool m_starved;
    mutable thread::Mutex m_mutex;
};

} // namespace server
} // namespace tamrix
