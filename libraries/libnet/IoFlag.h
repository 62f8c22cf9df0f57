// The two directions of readiness of a socket: what waits and selects wait
// for and what a socket shutdown closes. Flags are bit numbers; sets of them
// are IoFlags. An error or hang-up condition has no flag of its own: it is
// reported as "ready" with an empty set, and the next I/O call tells what
// happened.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace net {

enum IoFlag {
    IO_READ = 0,  // data, or a connection to accept, can be read (POLLIN, SHUT_RD)
    IO_WRITE = 1  // data can be written (POLLOUT, SHUT_WR)
};

typedef base::BitFlags<IoFlag, 32> IoFlags;

inline IoFlags operator|(IoFlag a, IoFlag b)
{
    IoFlags flags(a);
    flags.set(b);
    return flags;
}

} // namespace net
} // namespace tamrix
