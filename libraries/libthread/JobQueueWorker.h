// A worker of a thread::JobQueue: run() takes jobs one after the other,
// hands each to process() and answers its poster with the result, or with
// the text of whatever process() threw (the poster's call then throws
// FutureFailed). run() ends quietly once the queue's consumer side is
// cancelled. Q is a JobQueue; the queue pointer is usually made with
// base::fake_shared.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"
#include "libdebug/Exception.h"
#include "libthread/FutureCanceled.h"

#include <string>

namespace tamrix {
namespace thread {

template <class Q>
class JobQueueWorker : public base::Task {
public:
    typedef typename Q::JobType JobType;
    typedef typename Q::ResultType ResultType;

    explicit JobQueueWorker(base::SharedPtr<Q> queue) : m_queue(queue) {}

    void run() override
    {
        for (;;) {
            typename Q::Assignment assignment;
            try {
                assignment = m_queue->next();
            } catch (const FutureCanceled&) {
                return;
            }
            // The answer is given outside the handler: answering may wake a
            // fiber poster, and nothing is left pending inside a catch.
            bool failed = false;
            std::string error;
            ResultType result = ResultType();
            try {
                result = process(assignment.second);
            } catch (...) {
                failed = true;
                error = debug::what();
            }
            if (failed)
                assignment.first->fail(error);
            else
                assignment.first->set(result);
        }
    }

    virtual ResultType process(const JobType& job) = 0;

protected:
    Q& queue() const { return *m_queue; }

private:
    base::SharedPtr<Q> m_queue;
};

} // namespace thread
} // namespace tamrix
