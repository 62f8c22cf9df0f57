// The failures of fibers: switching to a fiber that has ended
// (FiberTerminated), the request to end that is thrown inside an aborted
// fiber when it is resumed (AbortFiber), and the failure of a fiber's task
// as its owner receives it when letting the fiber go (FiberFailed, with the
// task's message, file and line).
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace scheduler {

class FiberTerminated : public debug::Exception {
public:
    FiberTerminated(const char* file, unsigned int line);
    ~FiberTerminated() override;
};

class AbortFiber : public debug::Exception {
public:
    AbortFiber(const char* file, unsigned int line);
    ~AbortFiber() override;
};

class FiberFailed : public debug::Exception {
public:
    FiberFailed(const std::string& message, const char* file, unsigned int line);
    ~FiberFailed() override;
};

} // namespace scheduler
} // namespace tamrix
