#include "libserver/ScheduledServer.h"

#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerListenerFactory.h"
#include "libscheduler/SchedulerSelectFactory.h"
#include "libserver/ServerTaskScheduler.h"
#include "libthread/Mutex.h"

#include <algorithm>
#include <list>
#include <map>
#include <mutex>
#include <vector>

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
// A connection's fiber notes its own end, so that the accept loop's
// collection on every pass costs in proportion to the connections that
// ended, not to all that are open.
class FiberScheduler : public ServerTaskScheduler {
public:
    FiberScheduler() = default;

    void sleep(const base::Timeout& timeout) override { scheduler::Scheduler::sleep(timeout); }

    void schedule(base::SharedPtr<base::Task> task) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        // A task that ends must find room to note it: it cannot fail then.
        m_ended.reserve(m_tasks.size() + 1);
        base::SharedPtr<Reporting> reporting(new Reporting(*this, task));
        base::SharedPtr<scheduler::Fiber> fiber = scheduler::Fiber::create(reporting);
        bool recorded = false;
        try {
            m_tasks.insert(std::make_pair(fiber, reporting));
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
        // In fiber-address order, as the tasks are kept.
        std::sort(m_ended.begin(), m_ended.end());
        std::vector<Tasks::iterator> ended;
        ended.reserve(m_ended.size());
        for (scheduler::Fiber* fiber : m_ended) {
            const Tasks::iterator it = m_tasks.find(fiber);
            // Noted from inside the fiber just before it ends: no other
            // fiber of this thread runs in between.
            TAMRIX_ASSERT(it != m_tasks.end() && !it->first->isAlive());
            tasks.push_back(it->second->release());
            ended.push_back(it);
        }
        m_ended.clear();
        for (const Tasks::iterator& it : ended)
            m_tasks.erase(it);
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
    struct FiberOrder {
        typedef void is_transparent;
        bool operator()(const base::SharedPtr<scheduler::Fiber>& a, const base::SharedPtr<scheduler::Fiber>& b) const
        {
            return a.get() < b.get();
        }
        bool operator()(const base::SharedPtr<scheduler::Fiber>& a, const scheduler::Fiber* b) const
        {
            return a.get() < b;
        }
        bool operator()(const scheduler::Fiber* a, const base::SharedPtr<scheduler::Fiber>& b) const
        {
            return a < b.get();
        }
    };

    // A connection's task, noting the end of its fiber however it ends.
    class Reporting : public base::Task {
    public:
        Reporting(FiberScheduler& owner, base::SharedPtr<base::Task> task) : m_owner(owner), m_task(task) {}

        void run() override
        {
            struct Ended {
                explicit Ended(FiberScheduler& owner) : owner(owner) {}
                ~Ended()
                {
                    std::lock_guard<thread::Mutex> guard(owner.m_mutex);
                    owner.m_ended.push_back(&scheduler::Fiber::current());
                }
                FiberScheduler& owner;
            } ended(m_owner);
            m_task->run();
        }

        // The task of an ended fiber, which keeps it no longer. The
        // scheduler lets go of an ended fiber only at the end of its round,
        // which may come after the accept loop's pass that collected it:
        // the connection is destroyed in that pass all the same, before
        // the heap is released.
        base::SharedPtr<base::Task> release() { return std::move(m_task); }

    private:
        FiberScheduler& m_owner;
        base::SharedPtr<base::Task> m_task;
    };

    typedef std::map<base::SharedPtr<scheduler::Fiber>, base::SharedPtr<Reporting>, FiberOrder> Tasks;

    // Outlive m_tasks: the fibers it still holds note their end here as
    // they are let go.
    thread::Mutex m_mutex;
    // The fibers of m_tasks that ended since the last finished(); its
    // capacity covers every entry of m_tasks.
    std::vector<scheduler::Fiber*> m_ended; // guarded by m_mutex
    // Destroyed after the scheduler: a scheduler that goes while fibers
    // are still parked (its loop failed) asks them to end first.
    Tasks m_tasks; // guarded by m_mutex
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
