#include "libserver/ScheduledServer.h"

#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerListenerFactory.h"
#include "libscheduler/SchedulerSelectFactory.h"
#include "libserver/ServerTaskScheduler.h"
#include "libthread/Mutex.h"

#include <list>
#include <map>
#include <mutex>

namespace tamrix {
namespace server {

namespace {

// Asks a fiber that is still alive to end before its last owner lets it
// go: released alive, it would be stepped to its end outside the scheduler.
// An aborted fiber that never ran ends without running its task.
class AbortUnlessEnded {
public:
    explicit AbortUnlessEnded(const base::SharedPtr<scheduler::Fiber>& fiber) : m_fiber(fiber) {}
    ~AbortUnlessEnded()
    {
        if (m_fiber->isAlive())
            m_fiber->abort();
    }
    AbortUnlessEnded(const AbortUnlessEnded&) = delete;
    AbortUnlessEnded& operator=(const AbortUnlessEnded&) = delete;

private:
    base::SharedPtr<scheduler::Fiber> m_fiber;
};

// Runs the accept loop and every connection as fibers of its own scheduler.
class FiberScheduler : public ServerTaskScheduler {
public:
    FiberScheduler() = default;

    void sleep(const base::Timeout& timeout) override { scheduler::Scheduler::sleep(timeout); }

    void schedule(base::SharedPtr<base::Task> task) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        base::SharedPtr<scheduler::Fiber> fiber = scheduler::Fiber::create(task);
        bool recorded = false;
        try {
            m_tasks.insert(std::make_pair(fiber, task));
            recorded = true;
            m_scheduler.schedule(fiber, base::Timestamp(0.0));
        } catch (...) {
            // A fiber the scheduler did not take would never be reported.
            if (recorded)
                m_tasks.erase(fiber);
            fiber->abort();
            throw;
        }
    }

    void finished(std::list<base::SharedPtr<base::Task>>& tasks) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        tasks.clear();
        for (Tasks::iterator it = m_tasks.begin(); it != m_tasks.end();) {
            if (it->first->isAlive()) {
                ++it;
                continue;
            }
            tasks.push_back(it->second);
            it = m_tasks.erase(it);
        }
    }

    void run(base::Task& task) override
    {
        base::SharedPtr<scheduler::Fiber> fiber = scheduler::Fiber::create(task);
        AbortUnlessEnded guard(fiber);
        m_scheduler.schedule(fiber, base::Timestamp(0.0));
        m_scheduler.run();
        TAMRIX_ASSERT(!fiber->isAlive());
    }

private:
    typedef std::map<base::SharedPtr<scheduler::Fiber>, base::SharedPtr<base::Task>> Tasks;

    // Declared first, destroyed last: a scheduler that goes while fibers
    // are still parked (its loop failed) asks them to end first.
    Tasks m_tasks;
    thread::Mutex m_mutex;
    scheduler::Scheduler m_scheduler;
};

} // namespace

ScheduledServer::ScheduledServer(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory)
    : Server(config, factory,
             base::fake_shared<net::ListenerFactory>(scheduler::SchedulerListenerFactory::instance()),
             base::fake_shared<net::SelectFactory>(scheduler::SchedulerSelectFactory::instance()),
             base::make_shared<FiberScheduler>())
{
}

ScheduledServer::ScheduledServer(const ServerConfig& config, ProtocolFactory& factory)
    : ScheduledServer(config, base::fake_shared(factory))
{
}

ScheduledServer::~ScheduledServer() = default;

} // namespace server
} // namespace tamrix
