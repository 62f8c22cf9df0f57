// The status of a file-system entry as the file system reports it: device
// and inode, link count, type, permission and special mode bits, owner,
// size, block counts and the three times in whole seconds. A plain record;
// a new or cleared one is all zeros (type TYPE_UNKNOWN).
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/Timestamp.h"
#include "libio/AccessPermissionFlags.h"

#include <cstdint>

namespace tamrix {
namespace io {

enum FileType {
    TYPE_UNKNOWN = 0,
    TYPE_FILE = 1, // a regular file
    TYPE_DIRECTORY = 2,
    TYPE_LINK = 3, // a symbolic link
    TYPE_FIFO = 4,
    TYPE_SOCKET = 5,
    TYPE_CHARACTER_DEVICE = 6,
    TYPE_BLOCK_DEVICE = 7
};

// Bit numbers; the masks in the set are 1, 2 and 4.
enum SpecialModeFlags {
    MODE_SETUID = 0,
    MODE_SETGID = 1,
    MODE_STICKY = 2
};

typedef base::BitFlags<SpecialModeFlags, 32> SpecialModes;

class Stat {
public:
    Stat();

    void clear();
    void swap(Stat& other);

    // Wide enough for the system's ids and device numbers, so that two
    // entries are never taken for one by truncation.
    std::uint64_t device;
    std::uint64_t inode;
    std::uint32_t links;
    FileType type;
    AccessPermissions permissions;
    SpecialModes specialModes;
    std::uint32_t uid;
    std::uint32_t gid;
    std::uint32_t rdev;
    std::int64_t size;
    std::uint32_t blockSize;
    std::uint32_t blocks;
    base::Timestamp accessTime;
    base::Timestamp modificationTime;
    base::Timestamp changeTime;
};

} // namespace io
} // namespace tamrix
