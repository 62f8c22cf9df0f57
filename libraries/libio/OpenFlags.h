// Open-mode bits of devices and files; a mode is a 32-bit flag set of them.
#pragma once

#include "libbase/BitFlags.h"

namespace tamrix {
namespace io {

enum OpenFlags {
    OPEN_READ = 0,
    OPEN_WRITE = 1,
    OPEN_SEEK = 2, // advisory only
    OPEN_APPEND = 3,
    OPEN_CREATE = 4,
    OPEN_EXCLUSIVE = 5,
    OPEN_TRUNCATE = 6,
    OPEN_UNLINK = 7,
    // A symbolic link as the last component fails the open.
    OPEN_NOFOLLOW = 8
};

using OpenMode = base::BitFlags<OpenFlags, 32>;

inline OpenMode operator|(OpenFlags a, OpenFlags b)
{
    OpenMode mode(a);
    mode.set(b);
    return mode;
}

} // namespace io
} // namespace tamrix
