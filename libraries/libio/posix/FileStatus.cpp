/*
 * Fills the library's Stat from a POSIX stat record. The type comes from the S_IS* tests, and the
 * low nine mode bits go through fromMode. Setuid, setgid and sticky become special modes, numbers
 * are cast to the widths of the Stat fields, and times are whole seconds.
 */
#include "libio/posix/FileStatus.h"

#include "libio/Stat.h"

#include <sys/stat.h>

namespace tamrix {
namespace io {

namespace {

// The first matching test wins; a mode that matches none gives TYPE_UNKNOWN.
FileType fileType(mode_t mode)
{
    if (S_ISREG(mode))
        return TYPE_FILE;
    if (S_ISDIR(mode))
        return TYPE_DIRECTORY;
    if (S_ISLNK(mode))
        return TYPE_LINK;
    if (S_ISFIFO(mode))
        return TYPE_FIFO;
    if (S_ISSOCK(mode))
        return TYPE_SOCKET;
    if (S_ISCHR(mode))
        return TYPE_CHARACTER_DEVICE;
    if (S_ISBLK(mode))
        return TYPE_BLOCK_DEVICE;
    return TYPE_UNKNOWN;
}

} // namespace

void toStat(const struct stat& from, Stat& to)
{
    to.device = static_cast<std::uint64_t>(from.st_dev);
    to.inode = static_cast<std::uint64_t>(from.st_ino);
    to.links = static_cast<std::uint32_t>(from.st_nlink);
    to.type = fileType(from.st_mode);
    // Keeps only the rwx bits. For example, mode 02751 gives permissions 0751, and the 02000 bit
    // is set as MODE_SETGID below.
    to.permissions = fromMode(from.st_mode & 0777);
    // Reset first, so a reused Stat keeps no special bits from an earlier call.
    to.specialModes = SpecialModes();
    if (from.st_mode & S_ISUID)
        to.specialModes.set(MODE_SETUID);
    if (from.st_mode & S_ISGID)
        to.specialModes.set(MODE_SETGID);
    if (from.st_mode & S_ISVTX)
        to.specialModes.set(MODE_STICKY);
    to.uid = static_cast<std::uint32_t>(from.st_uid);
    to.gid = static_cast<std::uint32_t>(from.st_gid);
    to.rdev = static_cast<std::uint32_t>(from.st_rdev);
    to.size = static_cast<std::int64_t>(from.st_size);
    to.blockSize = static_cast<std::uint32_t>(from.st_blksize);
    to.blocks = static_cast<std::uint32_t>(from.st_blocks);
    // st_atime holds whole seconds, so any fraction of a second is lost.
    to.accessTime = base::Timestamp(static_cast<double>(from.st_atime));
    to.modificationTime = base::Timestamp(static_cast<double>(from.st_mtime));
    to.changeTime = base::Timestamp(static_cast<double>(from.st_ctime));
}

} // namespace io
} // namespace tamrix
