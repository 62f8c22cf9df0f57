// One worker of the velocitor module: takes questions from the job queue
// one at a time and answers each through the module's client pool (cache
// first, then the servers). A failed question answers its asker with the
// failure's text and the worker goes on; the worker ends when the queue's
// workers' side is cancelled.
#pragma once

#include "libthread/JobQueueWorker.h"
#include "velocitor/ClientPool.h"
#include "velocitor/Jobs.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

class Task : public thread::JobQueueWorker<QueryQueue> {
public:
    Task(base::SharedPtr<QueryQueue> queue, ClientPool& pool);

    // thread::JobQueueWorker
    ResponseUnion process(const RequestUnion& request) override;

    // The response of the request's kind, filled by the client pool.
    void query(const RequestUnion& request, ResponseUnion& response);

private:
    template <class Request, class Response>
    void ask(const RequestUnion& request, ResponseUnion& response);

    ClientPool& m_pool;
};

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
