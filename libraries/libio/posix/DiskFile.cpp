/*
 * Implements a file over a POSIX descriptor. Each operation maps to system calls on m_fd, and
 * every failing call throws a UnixIoException built from errno with the call's name. The
 * descriptor's own offset is the only position: tell and seek go through lseek, and truncate cuts
 * there. lock and unlock place fcntl record locks over the whole file.
 */
#include "libio/posix/DiskFile.h"

#include "libdebug/Assert.h"
#include "libio/Stat.h"
#include "libio/posix/FileStatus.h"
#include "libio/posix/UnixIoException.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrix {
namespace io {

namespace {

// blockSize never reports more than this, whatever st_blksize says.
const std::size_t MAX_BLOCK_SIZE = 16384;

[[noreturn]] void failed(const char* call)
{
    // errno is read at once after the failing call, before anything else can change it.
    throw UnixIoException::fromErrno(call, errno, __FILE__, __LINE__);
}

// Start 0 with length 0 from SEEK_SET covers the whole file, including any bytes added later.
struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

} // namespace

DiskFile::DiskFile(int fd, const OpenMode& mode) : File(mode), m_fd(fd) {}

DiskFile::~DiskFile() = default;

std::size_t DiskFile::read(void* buffer, std::size_t size)
{
    const ssize_t n = ::read(m_fd, buffer, size);
    // A result of 0 means end of file and is returned as is.
    if (n < 0)
        failed("read");
    return static_cast<std::size_t>(n);
}

std::size_t DiskFile::write(const void* data, std::size_t size)
{
    // A short write is returned to the caller as is, without a retry.
    const ssize_t n = ::write(m_fd, data, size);
    if (n < 0)
        failed("write");
    return static_cast<std::size_t>(n);
}

void DiskFile::flush() {}

std::size_t DiskFile::blockSize() const
{
    struct stat s;
    if (::fstat(m_fd, &s) < 0)
        failed("fstat");
    // For example, an st_blksize of 65536 gives 16384, while 4096 stays 4096.
    return std::min(static_cast<std::size_t>(s.st_blksize), MAX_BLOCK_SIZE);
}

std::int64_t DiskFile::tell() const
{
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        failed("lseek");
    return position;
}

std::int64_t DiskFile::seek(std::int64_t offset, SeekReference origin)
{
    int whence;
    switch (origin) {
    case FROM_BEGIN: whence = SEEK_SET; break;
    case FROM_CURRENT: whence = SEEK_CUR; break;
    case FROM_END: whence = SEEK_END; break;
    default: TAMRIX_FAIL("invalid seek reference");
    }
    // The offset is converted to off_t before the call.
    const off_t position = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (position < 0)
        failed("lseek");
    return position;
}

void DiskFile::truncate()
{
    // Cuts the file at the current descriptor position.
    if (::ftruncate(m_fd, static_cast<off_t>(tell())) < 0)
        failed("ftruncate");
}

void DiskFile::sync()
{
    if (::fsync(m_fd) < 0)
        failed("fsync");
}

void DiskFile::fstat(Stat& stat)
{
    struct stat s;
    if (::fstat(m_fd, &s) < 0)
        failed("fstat");
    toStat(s, stat);
}

void DiskFile::lock()
{
    struct flock lock = wholeFile(F_WRLCK);
    // The daemon's signal handlers do not restart system calls; a reload
    // signal must not turn a wait for the lock into a failure.
    int result;
    do {
        // F_SETLKW blocks until any conflicting lock is released.
        result = ::fcntl(m_fd, F_SETLKW, &lock);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        failed("fcntl");
}

void DiskFile::unlock()
{
    struct flock lock = wholeFile(F_UNLCK);
    // Releasing uses the form that does not wait.
    if (::fcntl(m_fd, F_SETLK, &lock) < 0)
        failed("fcntl");
}

} // namespace io
} // namespace tamrix
