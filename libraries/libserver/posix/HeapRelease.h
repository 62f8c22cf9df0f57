// Gives the heap memory that is free but still held by the allocator back
// to the system. The allocator keeps freed memory for reuse, and after a
// burst of connections ends most of it lies in holes between blocks still
// in use, which it never returns by itself: the process would stay at the
// size of its largest burst. Costs a walk over the free memory of every
// arena, so it is for the end of a burst, not for every connection. Does
// nothing where the allocator offers no such call.
#pragma once

namespace tamrix {
namespace server {

void releaseFreeHeap();

} // namespace server
} // namespace tamrix
