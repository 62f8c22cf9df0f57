#include "libserver/ThreadedServer.h"

#include "libbase/Timeout.h"
#include "libdebug/Assert.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libserver/ServerTaskScheduler.h"
#include "libthread/ConcurrentQueue.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"

#include <list>
#include <map>
#include <mutex>
#include <utility>

namespace tamrix {
namespace server {

namespace {

typedef thread::ConcurrentQueue<base::SharedPtr<base::Task>> TaskQueue;

// Runs one scheduled task on its worker thread and then reports it as
// finished. The report comes last, so a reported task has nothing left to
// do on its thread but to end.
class WorkerTask : public base::Task {
public:
    WorkerTask(TaskQueue* queue, base::SharedPtr<base::Task> task) : m_queue(queue), m_task(task) {}

    void run() override
    {
        try {
            m_task->run();
        } catch (...) {
            // Reported all the same, or the accept loop would wait for it for
            // ever; the thread keeps the failure for the join.
            m_queue->push(m_task);
            throw;
        }
        m_queue->push(m_task);
    }

private:
    TaskQueue* m_queue;
    base::SharedPtr<base::Task> m_task;
};

// A worker thread never takes m_mutex, so joining under it cannot wait for
// a thread that waits for it.
class ThreadScheduler : public ServerTaskScheduler {
public:
    ThreadScheduler() : m_finished(TaskQueue::inf) {}

    ~ThreadScheduler() override
    {
        // The server's run reaps every task before it returns; a task left
        // here would still run against m_finished.
        TAMRIX_ASSERT(m_tasks.empty());
        TAMRIX_ASSERT(m_finished.empty());
    }

    void sleep(const base::Timeout& timeout) override { thread::Thread::sleep(timeout); }

    void schedule(base::SharedPtr<base::Task> task) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        base::SharedPtr<base::Task> worker(new WorkerTask(&m_finished, task));
        m_tasks.insert(std::make_pair(task, thread::Thread::create(worker)));
    }

    void finished(std::list<base::SharedPtr<base::Task>>& tasks) override
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        tasks.clear();
        base::SharedPtr<base::Task> task;
        while (m_finished.try_pop(task)) {
            Tasks::iterator it = m_tasks.find(task);
            TAMRIX_ASSERT(it != m_tasks.end());
            tasks.push_back(task);
            base::SharedPtr<thread::Thread> thread = it->second;
            m_tasks.erase(it);
            try {
                // The last reference: joins a thread that has only to return.
                thread.reset();
            } catch (...) {
                // A task that failed on its thread; it is reported as ended.
            }
        }
    }

    void run(base::Task& task) override { task.run(); }

private:
    typedef std::map<base::SharedPtr<base::Task>, base::SharedPtr<thread::Thread>> Tasks;

    Tasks m_tasks;
    TaskQueue m_finished;
    thread::Mutex m_mutex;
};

} // namespace

ThreadedServer::ThreadedServer(const ServerConfig& config, base::SharedPtr<ProtocolFactory> factory)
    : Server(config, factory, base::fake_shared<net::ListenerFactory>(net::DefaultListenerFactory::instance()),
             base::fake_shared<net::SelectFactory>(net::DefaultSelectFactory::instance()),
             base::make_shared<ThreadScheduler>())
{
}

ThreadedServer::ThreadedServer(const ServerConfig& config, ProtocolFactory& factory)
    : ThreadedServer(config, base::fake_shared(factory))
{
}

ThreadedServer::~ThreadedServer() = default;

} // namespace server
} // namespace tamrix
