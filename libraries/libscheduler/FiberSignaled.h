// The failure of a fiber's wait for I/O that was ended by a signal to the
// fiber (Scheduler::signal or wakeupAsync) rather than by readiness or
// time-out. Message "Fiber signaled during I/O".
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace scheduler {

class FiberSignaled : public debug::Exception {
public:
    FiberSignaled(const char* file, unsigned int line);
    ~FiberSignaled() override;
};

} // namespace scheduler
} // namespace tamrix
