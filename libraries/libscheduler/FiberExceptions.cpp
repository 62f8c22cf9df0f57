/*
 * Defines the three fiber exceptions; each hands debug::Exception its message with the throw
 * site's file and line. FiberTerminated and AbortFiber use a fixed message, and FiberFailed passes
 * on the task's own.
 */
#include "libscheduler/FiberExceptions.h"

namespace tamrix {
namespace scheduler {

FiberTerminated::FiberTerminated(const char* file, unsigned int line)
    : debug::Exception("Fiber already terminated", file, line)
{
}

FiberTerminated::~FiberTerminated() = default;

AbortFiber::AbortFiber(const char* file, unsigned int line)
    : debug::Exception("Termination requested", file, line)
{
}

AbortFiber::~AbortFiber() = default;

FiberFailed::FiberFailed(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

FiberFailed::~FiberFailed() = default;

} // namespace scheduler
} // namespace tamrix
