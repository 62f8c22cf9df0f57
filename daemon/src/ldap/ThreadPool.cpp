/*
 * Owns the job queue and the worker threads. start() creates m_count workers that share the one
 * queue and client pool, search() posts and waits, shutdown() cancels, and wait() joins.
 */
#include "ldap/ThreadPool.h"

#include "ldap/Task.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

ThreadPool::ThreadPool(ClientPool& pool, unsigned long count) : m_pool(pool), m_count(count) {}

void ThreadPool::start()
{
    for (std::uint64_t i = 0; i < m_count; ++i)
        m_threads.push_back(thread::Thread::create(base::make_shared<Task>(base::fake_shared(m_queue), m_pool)));
}

bool ThreadPool::search(const tamrix::ldap::LdapSearch& search)
{
    return m_queue.call(search);
}

void ThreadPool::shutdown()
{
    // Both sides are cancelled: new and queued posts fail with FutureCanceled, and the workers
    // stop taking jobs.
    m_queue.cancel(thread::PRODUCER_SIDE | thread::CONSUMER_SIDE);
}

void ThreadPool::wait()
{
    // Dropping a thread joins it.
    m_threads.clear();
}

bool ThreadPool::isAlive() const
{
    for (const base::SharedPtr<thread::Thread>& worker : m_threads) {
        // Alive while any worker is; false before start() and after wait() has emptied the list.
        if (worker->isAlive())
            return true;
    }
    return false;
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
