#include "arbiter/WorkerThreads.h"

#include <mutex>

namespace tamrix {
namespace sorvane {
namespace arbiter {

void WorkerThreads::add(base::Task& task)
{
    base::SharedPtr<thread::Thread> started = thread::Thread::create(task);
    std::lock_guard<thread::Mutex> guard(m_mutex);
    m_threads.push_back(started);
}

bool WorkerThreads::isAlive() const
{
    std::lock_guard<thread::Mutex> guard(m_mutex);
    for (const base::SharedPtr<thread::Thread>& worker : m_threads) {
        if (worker->isAlive())
            return true;
    }
    return false;
}

void WorkerThreads::join()
{
    for (;;) {
        base::SharedPtr<thread::Thread> next;
        {
            std::lock_guard<thread::Mutex> guard(m_mutex);
            if (m_threads.empty())
                return;
            next = m_threads.front();
            m_threads.erase(m_threads.begin());
        }
        // Dropping the last handle joins the thread, outside the lock so
        // that the health check is not held up meanwhile.
        next.reset();
    }
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
