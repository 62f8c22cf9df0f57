// The unit of work: threads, child processes, fork hooks, pool workers,
// servers and schedulers are all given a Task and call run() once. A failure
// of the work is an exception thrown out of run().
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace base {

class Task : public Virtual {
public:
    ~Task() override;
    virtual void run() = 0;
};

} // namespace base
} // namespace tamrix
