// How a server runs its tasks: the accept loop through run(), each
// connection through schedule(), concurrently with the loop (fibers of one
// thread, or threads). finished() hands out each ended task exactly once;
// sleep() lets the loop pause while the connections go on.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

#include <list>

namespace tamrix {
namespace base {
class Task;
class Timeout;
}

namespace server {

class ServerTaskScheduler : public base::Virtual {
public:
    ~ServerTaskScheduler() override;

    virtual void sleep(const base::Timeout& timeout) = 0;
    virtual void schedule(base::SharedPtr<base::Task> task) = 0;
    // Replaces the list's content with the tasks ended since the last call.
    virtual void finished(std::list<base::SharedPtr<base::Task>>& tasks) = 0;
    // Returns when the task has ended.
    virtual void run(base::Task& task) = 0;
};

} // namespace server
} // namespace tamrix
