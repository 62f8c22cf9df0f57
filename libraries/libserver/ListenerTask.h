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
// With refuseOverLimit set, no client is left in the backlog: the loop
// polls at the limit too, and a connection over it is accepted all the
// same, handed to the factory's refuse() and closed at once (at most
// MAX_REFUSALS_PER_PASS per pass, so that a flood of them cannot keep the
// running connections from their turn). The loop then also keeps a spare
// descriptor: an accept that fails for want of descriptors gives it up to
// take the waiting connection, refuses that one and takes the spare again.
//
// Memory: the heap memory that ended connections freed is given back to
// the system, so that the process does not keep the size of its largest
// burst: on the pass after the running connections have fallen to half the
// highest number since the last release, and by at least RELEASE_MIN_DROP
// (a burst that ebbs away slowly), and on the pass after the last
// connection of a burst of at least RELEASE_MIN_DROP connections has ended
// (what the ebb left behind). Connections that come and go one at a time
// never cost a release.
//
// The limit counts the connections of this loop and of every loop whose
// listening sockets its server took over (shareConnectionCount), so that
// it holds while a reconfigured service drains its predecessor.
//
// shutdown, errors and connections may be called from other threads. The
// mutex guards the flags, the error count and the task set, and is never
// held while waiting, creating, scheduling or refusing a protocol, or
// releasing ended tasks. It is held around each accept (which never waits),
// so that when shutdown returns the loop takes no further connection: a
// successor that starts then on the same listening socket is the only one
// to accept.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libnet/Select.h"
#include "libserver/ShutdownMode.h"
#include "libserver/posix/SpareDescriptor.h"
#include "libthread/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <set>

namespace tamrix {
namespace net {
class Listener;
class Socket;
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
    // A refusal costs a write and a close: this many take well under a
    // millisecond, so the running connections get their turn soon even
    // while a flood of clients over the limit arrives.
    static constexpr unsigned int MAX_REFUSALS_PER_PASS = 64;
    // Below this the memory of the ended connections is too little to be
    // worth the walk over the heap, which a server whose connections come
    // and go one at a time would otherwise make for every one of them.
    static constexpr std::size_t RELEASE_MIN_DROP = 64;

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
    // The connections running now in this loop.
    unsigned int connections() const;
    // From now on the connection limit counts the other loop's connections
    // too, and those of every loop whose count it shares. Before run().
    void shareConnectionCount(const ListenerTask& other);

private:
    // Each entered and left with the mutex held.
    void waitForEvents(net::WaitableMap& ready);
    void cleanupFinishedProtocols();
    void acceptQueuedConnections(const net::WaitableMap& ready);
    void acceptQueuedConnections(net::Listener& listener);
    void propagateShutdownSignal();
    void pauseAccepting();
    base::SharedPtr<net::Socket> acceptOne(net::Listener& listener, bool& onSpare);
    void refuse(base::SharedPtr<net::Socket> socket);
    void serve(base::SharedPtr<net::Socket> socket);

    bool belowLimit() const;

    const ServerConfig& m_config;
    base::SharedPtr<ProtocolFactory> m_factory;
    base::SharedPtr<ServerTaskScheduler> m_scheduler;
    base::SharedPtr<net::Select> m_select;
    int32_t m_errors;
    std::set<base::SharedPtr<ProtocolTask>> m_tasks;
    // The connections the limit applies to; shared with the loops this
    // one took over from. Changed only under the mutex of the loop whose
    // connection it is, and read by another loop without it.
    base::SharedPtr<std::atomic<std::uint32_t>> m_running;
    bool m_accepting;
    bool m_propagate;
    // An accept failed for want of resources in this pass.
    bool m_starved;
    // Connections refused in this pass.
    unsigned int m_refusals;
    // The most connections of this loop since the heap was last released.
    std::size_t m_peak; // guarded by m_mutex
    // The most connections of this loop since it last had none.
    std::size_t m_busiest; // guarded by m_mutex
    // The heap is to be released on the next pass.
    bool m_releaseDue; // guarded by m_mutex
    // Held only with refuseOverLimit; used only by the loop's own thread.
    SpareDescriptor m_spare;
    mutable thread::Mutex m_mutex;
};

} // namespace server
} // namespace tamrix
