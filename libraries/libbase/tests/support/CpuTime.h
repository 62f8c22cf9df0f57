// CPU time for tests whose contract is a cost bound: the time the calling
// thread has spent, which a loaded machine does not lengthen the way it
// does wall time. Sanitized builds run several times slower, so a bound
// is scaled by SANITIZER_SLOWDOWN there.
#pragma once

#include <time.h>

namespace tamrix {
namespace test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double SANITIZER_SLOWDOWN = 10.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
constexpr double SANITIZER_SLOWDOWN = 10.0;
#else
constexpr double SANITIZER_SLOWDOWN = 1.0;
#endif
#else
constexpr double SANITIZER_SLOWDOWN = 1.0;
#endif

// Seconds of CPU the calling thread has used.
inline double threadCpuSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

} // namespace test
} // namespace tamrix
