/*
 * Gives FiberSignaled its fixed message and the throw site's file and line.
 */
#include "libscheduler/FiberSignaled.h"

namespace tamrix {
namespace scheduler {

FiberSignaled::FiberSignaled(const char* file, unsigned int line)
    : debug::Exception("Fiber signaled during I/O", file, line)
{
}

FiberSignaled::~FiberSignaled() = default;

} // namespace scheduler
} // namespace tamrix
