// The velocitor module's workers: a fixed number of threads (as many as the
// client pool may open connections, so each can hold one) that take
// questions from one job queue and answer them through the client pool.
// query() posts a question and blocks its asker until a worker has answered:
// a fiber is parked in its scheduler, a plain thread waits on a condition.
// Questions are answered in posting order. A failure reaches the asker as
// thread::FutureFailed with the failure's text ("unknown error" for a
// throw of no exception class); after shutdown() the pending and all later
// questions fail with thread::FutureCanceled "Future canceled", while a
// question already taken is still answered. wait() joins the workers.
#pragma once

#include "libbase/SharedPtr.h"
#include "libthread/Thread.h"
#include "velocitor/ClientPool.h"
#include "velocitor/Jobs.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {

class ThreadPool {
public:
    ThreadPool(ClientPool& pool, unsigned long workers);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void start();
    void shutdown();
    void wait();
    bool isAlive() const;

    // Request and Response: one of the nine packet pairs.
    template <class Request, class Response>
    void query(const Request& request, Response& response)
    {
        const ResponseUnion answer = m_queue.call(RequestUnion(request));
        response = answer.get<Response>();
    }

    QueryQueue& queue() { return m_queue; }

private:
    ClientPool& m_pool;
    const std::uint64_t m_workers;
    // Changed only by start() and wait(), on the module owner's thread.
    std::vector<base::SharedPtr<thread::Thread>> m_threads;
    QueryQueue m_queue;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
