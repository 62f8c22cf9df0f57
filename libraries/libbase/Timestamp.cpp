/*
 * Reads the wall clock into one double of seconds.
 */
#include "libbase/Timestamp.h"

#include "libdebug/Assert.h"

#include <sys/time.h>

namespace tamrix {
namespace base {

Timestamp Timestamp::now()
{
    struct timeval tv;
    int rv = gettimeofday(&tv, 0);
    TAMRIX_ASSERT(rv == 0);
    // For example, 250000 microseconds add 0.25 seconds.
    return Timestamp(tv.tv_sec + tv.tv_usec * 1e-6);
}

} // namespace base
} // namespace tamrix
