// The threads of a module's workers: started together, watched by the
// generation's health check from another thread, and joined one by one.
// A worker's failure is rethrown by join() as thread::ThreadFailed.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libthread/Mutex.h"
#include "libthread/Thread.h"

#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class WorkerThreads {
public:
    WorkerThreads() = default;
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // The tasks outlive their threads.
    template <class T>
    void start(const std::vector<base::SharedPtr<T>>& tasks)
    {
        for (const base::SharedPtr<T>& task : tasks)
            add(*task);
    }
    // True while one of the threads runs.
    bool isAlive() const;
    void join();

private:
    void add(base::Task& task);

    mutable thread::Mutex m_mutex;
    std::vector<base::SharedPtr<thread::Thread>> m_threads; // guarded by m_mutex
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
