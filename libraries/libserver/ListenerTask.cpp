#include "libserver/ListenerTask.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libnet/Listener.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libscheduler/FiberExceptions.h"
#include "libserver/Protocol.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ProtocolTask.h"
#include "libserver/ServerConfig.h"
#include "libserver/ServerTaskScheduler.h"
#include "libserver/posix/HeapRelease.h"
#include "libthread/Unlocked.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <utility>
#include <vector>

namespace tamrix {
namespace server {

namespace {

using thread::Unlocked;

// The peer gave up before its connection was taken or set up.
bool isLostConnection(const io::IoException& e)
{
    return e.errorcode() == io::IO_ERROR_CONNECTION_ABORTED || e.errorcode() == io::IO_ERROR_CONNECTION_RESET ||
           e.errorcode() == io::IO_ERROR_NOT_CONNECTED;
}

// accept failed for want of descriptors or memory: the connection stays in
// the backlog and accepting again at once would fail the same way.
bool isResourceShortage(const io::IoException& e)
{
    return e.errorcode() == io::IO_ERROR_RESOURCE_SHORTAGE;
}

} // namespace

ListenerTask::ListenerTask(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory,
                           base::SharedPtr<ServerTaskScheduler> scheduler, base::SharedPtr<net::Select> select)
    : m_config(config),
      m_factory(factory),
      m_scheduler(scheduler),
      m_select(select),
      m_errors(0),
      m_running(base::make_shared<std::atomic<std::uint32_t>>(0u)),
      m_accepting(true),
      m_propagate(false),
      m_starved(false),
      m_refusals(0),
      m_peak(0),
      m_busiest(0),
      m_releaseDue(false)
{
}

ListenerTask::~ListenerTask() = default;

void ListenerTask::run()
{
    // The factory's own code runs outside the lock, as every protocol's.
    m_factory->init();
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        while (m_accepting || !m_tasks.empty()) {
            try {
                net::WaitableMap ready;
                waitForEvents(ready);
                cleanupFinishedProtocols();
                acceptQueuedConnections(ready);
                if (m_propagate)
                    propagateShutdownSignal();
                if (m_starved)
                    pauseAccepting();
            } catch (const scheduler::AbortFiber&) {
                throw; // the loop's fiber is asked to end
            } catch (...) {
                ++m_errors;
            }
        }
    }
    m_factory->cleanup();
}

void ListenerTask::shutdown(ShutdownMode mode)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_accepting = false;
    m_propagate = m_propagate || mode == SHUTDOWN_ALL;
}

int ListenerTask::errors()
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    const int errors = m_errors;
    m_errors = 0;
    return errors;
}

unsigned int ListenerTask::connections() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    return static_cast<unsigned int>(m_tasks.size());
}

void ListenerTask::shareConnectionCount(const ListenerTask& other)
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    TAMRIX_ASSERT(m_tasks.empty());
    m_running = other.m_running;
}

bool ListenerTask::belowLimit() const
{
    return m_config.maxConnections == 0 || m_running->load() < m_config.maxConnections;
}

void ListenerTask::waitForEvents(net::WaitableMap& ready)
{
    base::Timeout timeout(m_config.acceptTimeout);
    if (m_accepting && (m_config.refuseOverLimit || belowLimit())) {
        Unlocked unlocked(m_mutex);
        m_select->wait(ready, timeout);
    } else {
        // Not polling leaves new clients in the backlog.
        Unlocked unlocked(m_mutex);
        m_scheduler->sleep(timeout);
    }
}

void ListenerTask::cleanupFinishedProtocols()
{
    std::list<base::SharedPtr<base::Task>> finished;
    {
        Unlocked unlocked(m_mutex);
        m_scheduler->finished(finished);
    }
    for (std::list<base::SharedPtr<base::Task>>::iterator it = finished.begin(); it != finished.end(); ++it) {
        TAMRIX_ASSERT(it->get() != this);
        base::SharedPtr<ProtocolTask> task = base::static_pointer_cast<ProtocolTask>(*it);
        TAMRIX_ASSERT(m_tasks.find(task) != m_tasks.end());
        m_tasks.erase(task);
        --*m_running;
        if (task->failed())
            ++m_errors;
    }
    // Made a pass after it was decided: the scheduler lets go of the
    // fibers that ended in the round of this pass only once the round is
    // over, and what they still hold would keep the pages around it
    // resident through a release made now.
    const bool release = m_releaseDue;
    m_releaseDue = false;
    if (!finished.empty()) {
        const std::size_t running = m_tasks.size();
        const bool fallen = m_peak - running >= RELEASE_MIN_DROP && running <= m_peak / 2;
        const bool burstOver = running == 0 && m_busiest >= RELEASE_MIN_DROP;
        if (fallen || burstOver) {
            m_releaseDue = true;
            m_peak = running;
        }
        if (running == 0)
            m_busiest = 0;
    }
    // Ended protocols and their sockets go outside the lock.
    Unlocked unlocked(m_mutex);
    finished.clear();
    if (release)
        releaseFreeHeap();
}

void ListenerTask::pauseAccepting()
{
    m_starved = false;
    Unlocked unlocked(m_mutex);
    m_scheduler->sleep(base::Timeout(RESOURCE_PAUSE));
}

void ListenerTask::acceptQueuedConnections(const net::WaitableMap& ready)
{
    m_refusals = 0;
    if (m_config.refuseOverLimit)
        m_spare.take();
    for (net::WaitableMap::const_iterator it = ready.begin(); it != ready.end() && !m_starved; ++it) {
        try {
            // The select holds nothing but the server's listeners.
            acceptQueuedConnections(dynamic_cast<net::Listener&>(*it->first));
        } catch (const scheduler::AbortFiber&) {
            throw;
        } catch (...) {
            ++m_errors;
        }
    }
}

void ListenerTask::acceptQueuedConnections(net::Listener& listener)
{
    while (m_accepting && (m_config.refuseOverLimit ? m_refusals < MAX_REFUSALS_PER_PASS : belowLimit())) {
        try {
            bool onSpare = false;
            base::SharedPtr<net::Socket> socket = acceptOne(listener, onSpare);
            // Handed over, so that a refused socket is closed before the
            // spare is taken again.
            if (onSpare || !belowLimit())
                refuse(std::move(socket));
            else
                serve(std::move(socket));
            if (onSpare)
                m_spare.take();
        } catch (const net::OperationTimedOut&) {
            return; // nothing more is queued
        } catch (const io::IoException& e) {
            if (isLostConnection(e))
                return;
            // Not an error of the server: it waits for resources to come
            // back instead of spinning over the ready listener.
            if (isResourceShortage(e)) {
                m_starved = true;
                return;
            }
            throw;
        }
    }
}

// Taken with the lock held (a zero time-out never parks the fiber): once
// shutdown() has returned, no further connection is taken from the shared
// socket, so a successor gets them all.
base::SharedPtr<net::Socket> ListenerTask::acceptOne(net::Listener& listener, bool& onSpare)
{
    try {
        return listener.accept(base::Timeout(0.0));
    } catch (const io::IoException& e) {
        if (!isResourceShortage(e) || !m_spare.held())
            throw;
    }
    // Out of descriptors: the spare one makes room for this connection,
    // which can then only be refused.
    m_spare.release();
    onSpare = true;
    try {
        return listener.accept(base::Timeout(0.0));
    } catch (...) {
        m_spare.take();
        throw;
    }
}

void ListenerTask::refuse(base::SharedPtr<net::Socket> socket)
{
    ++m_refusals;
    Unlocked unlocked(m_mutex);
    try {
        m_factory->refuse(*socket);
    } catch (const scheduler::AbortFiber&) {
        throw;
    } catch (...) {
        // The client is turned away in any case.
    }
    socket.reset();
}

void ListenerTask::serve(base::SharedPtr<net::Socket> socket)
{
    Unlocked unlocked(m_mutex);
    base::SharedPtr<ProtocolTask> task(new ProtocolTask(m_factory->create(socket)));
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_tasks.insert(task);
        ++*m_running;
        m_peak = std::max(m_peak, m_tasks.size());
        m_busiest = std::max(m_busiest, m_tasks.size());
    }
    // A task the scheduler did not take would never be reported as ended,
    // and draining would never end.
    try {
        m_scheduler->schedule(task);
    } catch (...) {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_tasks.erase(task);
        --*m_running;
        throw;
    }
}

void ListenerTask::propagateShutdownSignal()
{
    std::vector<base::SharedPtr<ProtocolTask>> running(m_tasks.begin(), m_tasks.end());
    Unlocked unlocked(m_mutex);
    for (std::vector<base::SharedPtr<ProtocolTask>>::iterator it = running.begin(); it != running.end(); ++it)
        (*it)->shutdown();
}

} // namespace server
} // namespace tamrix
