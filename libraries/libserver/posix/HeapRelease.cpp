#include "libserver/posix/HeapRelease.h"

#if defined(__has_include)
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#endif

namespace tamrix {
namespace server {

void releaseFreeHeap()
{
#if defined(__GLIBC__)
    // No padding kept at the top of the heap: a burst's memory goes back
    // to the last page.
    ::malloc_trim(0);
#endif
}

} // namespace server
} // namespace tamrix
