// The hand-over of jobs from posters to workers across threads and fibers.
// A poster's call(job) gives the job to the longest-waiting worker, or
// queues it, and waits on a future of its own through ProducerCondition
// until a worker has answered; a worker's next() takes the oldest job or
// waits through ConsumerCondition. thread::Condition blocks a thread, a
// fiber-aware condition parks only the calling fiber. Failures: call throws
// FutureFailed with the worker's error text, FutureCanceled "Future
// canceled" once the producer side is cancelled, QueueLimitExceeded when the
// pending limit is reached; next throws FutureCanceled once the consumer
// side is cancelled, until resume() lifts that. Job and Result are copyable and default-constructible.
//
// Lock order: the queue mutex before a future's mutex; nobody waits while
// holding the queue mutex. The futures live on the waiters' stacks; the
// queue holds pointers to them only while they are listed.
#pragma once

#include "libthread/Future.h"
#include "libthread/FutureCanceled.h"
#include "libthread/JobQueueSide.h"
#include "libthread/Mutex.h"
#include "libthread/QueueLimitExceeded.h"

#include <cstdint>
#include <limits>
#include <list>
#include <mutex>
#include <utility>

namespace tamrix {
namespace thread {

template <class Job, class Result, class ProducerCondition, class ConsumerCondition>
class JobQueue {
public:
    typedef Job JobType;
    typedef Result ResultType;
    typedef Future<Result, ProducerCondition> ProducerFuture;
    // What a worker gets: the poster's future to answer, and the job.
    typedef std::pair<ProducerFuture*, Job> Assignment;
    typedef Future<Assignment, ConsumerCondition> ConsumerFuture;

    JobQueue() : m_limit(std::numeric_limits<uint64_t>::max()) {}
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // The most jobs that may be pending; no limit when the queue is made.
    void setLimit(uint64_t limit)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        m_limit = limit;
    }

    Result call(const Job& job)
    {
        ProducerFuture future;
        {
            std::lock_guard<Mutex> guard(m_mutex);
            if (m_cancelled.isSet(PRODUCER_SIDE))
                throw FutureCanceled("Future canceled", __FILE__, __LINE__);
            if (m_workers.empty()) {
                if (m_jobs.size() >= m_limit)
                    throw QueueLimitExceeded("Queue limit exceeeded", __FILE__, __LINE__);
                m_jobs.push_back(Assignment(&future, job));
            } else {
                ConsumerFuture* worker = m_workers.front();
                m_workers.pop_front();
                worker->set(Assignment(&future, job));
            }
        }
        Barrier barrier(m_mutex);
        future.wait();
        return future.value();
    }

    Assignment next()
    {
        ConsumerFuture future;
        {
            std::lock_guard<Mutex> guard(m_mutex);
            if (m_cancelled.isSet(CONSUMER_SIDE))
                throw FutureCanceled("Future canceled", __FILE__, __LINE__);
            if (!m_jobs.empty()) {
                Assignment assignment = m_jobs.front();
                m_jobs.pop_front();
                return assignment;
            }
            m_workers.push_back(&future);
        }
        Barrier barrier(m_mutex);
        future.wait();
        return future.value();
    }

    // Permanent: cancelled posters and workers are woken with
    // FutureCanceled, and later calls of that side are refused. A job a
    // worker has already taken is still answered.
    void cancel(const JobQueueSides& sides)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        m_cancelled |= sides;
        if (m_cancelled.isSet(PRODUCER_SIDE)) {
            for (typename std::list<Assignment>::iterator it = m_jobs.begin(); it != m_jobs.end(); ++it)
                it->first->cancel();
            m_jobs.clear();
        }
        if (m_cancelled.isSet(CONSUMER_SIDE)) {
            for (typename std::list<ConsumerFuture*>::iterator it = m_workers.begin();
                 it != m_workers.end(); ++it)
                (*it)->cancel();
            m_workers.clear();
        }
    }

    // Lifts the cancellation of the given sides, so that a later worker
    // of a side whose waiters have all left may serve the same queue
    // again; jobs still queued wait for it.
    void resume(const JobQueueSides& sides)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        for (JobQueueSide side : sides)
            m_cancelled.reset(side);
    }

private:
    // Takes the queue mutex once more before a waiter's future goes away, so
    // that a cancel() still working on that future has finished with it.
    class Barrier {
    public:
        explicit Barrier(Mutex& mutex) : m_mutex(mutex) {}
        ~Barrier()
        {
            m_mutex.lock();
            m_mutex.unlock();
        }
        Barrier(const Barrier&) = delete;
        Barrier& operator=(const Barrier&) = delete;

    private:
        Mutex& m_mutex;
    };

    std::list<Assignment> m_jobs;
    std::list<ConsumerFuture*> m_workers;
    uint64_t m_limit;
    JobQueueSides m_cancelled;
    Mutex m_mutex;
};

} // namespace thread
} // namespace tamrix
