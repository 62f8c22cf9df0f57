/*
 * Owns the worker threads and the one job queue they all share. start() makes m_workers Tasks,
 * each bound to that queue and to the client pool; shutdown() cancels both sides of the queue;
 * wait() joins the workers by releasing their handles.
 */
#include "velocitor/ThreadPool.h"

#include "libthread/JobQueueSide.h"
#include "velocitor/Task.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

ThreadPool::ThreadPool(ClientPool& pool, unsigned long workers) : m_pool(pool), m_workers(workers) {}

ThreadPool::~ThreadPool() = default;

void ThreadPool::start()
{
    // fake_shared gives each Task a handle that does not own m_queue; the ThreadPool itself keeps
    // the queue alive.
    for (std::uint64_t i = 0; i < m_workers; ++i)
        m_threads.push_back(thread::Thread::create(base::make_shared<Task>(base::fake_shared(m_queue), m_pool)));
}

void ThreadPool::shutdown()
{
    m_queue.cancel(thread::PRODUCER_SIDE | thread::CONSUMER_SIDE);
}

void ThreadPool::wait()
{
    // Dropping a thread's handle joins it.
    while (!m_threads.empty())
        m_threads.erase(m_threads.begin());
}

bool ThreadPool::isAlive() const
{
    // True while any one worker still runs; with no threads, before start() or after wait(), it is
    // false.
    for (const base::SharedPtr<thread::Thread>& worker : m_threads) {
        if (worker->isAlive())
            return true;
    }
    return false;
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
