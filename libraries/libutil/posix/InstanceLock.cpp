#include "libutil/InstanceLock.h"

#include "libbase/Convert.h"
#include "libbase/Guard.h"
#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/posix/UnixIoException.h"

#include <cerrno>
#include <cstdint>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrix {
namespace util {

namespace {

const mode_t LOCK_FILE_MODE = 0644;
// The most of the file read for the holder's pid: ten digits and the line
// feed. Whatever else the file holds is not a pid worth quoting.
const std::size_t MAX_LOCK_FILE_SIZE = 11;

[[noreturn]] void lockCallFailed(const char* call)
{
    throw io::UnixIoException::fromErrno(call, errno, __FILE__, __LINE__);
}

// The pid the holder wrote, empty when the file holds none (yet).
std::string holderPid(int fd)
{
    char buffer[MAX_LOCK_FILE_SIZE + 1];
    const ssize_t n = ::pread(fd, buffer, sizeof(buffer), 0);
    if (n < 2 || static_cast<std::size_t>(n) > MAX_LOCK_FILE_SIZE || buffer[n - 1] != '\n')
        return std::string();
    const std::string digits(buffer, static_cast<std::size_t>(n - 1));
    try {
        return std::to_string(base::strtoi<std::uint32_t>(digits, 10));
    } catch (const debug::Exception&) {
        return std::string();
    }
}

} // namespace

InstanceLock::InstanceLock(const io::Path& path) : m_path(path), m_fd(-1)
{
    std::string refusal;
    try {
        // Not truncated on open: a refused process must leave the holder's
        // pid in place.
        const int fd = ::open(path.toString().c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                              LOCK_FILE_MODE);
        if (fd < 0)
            lockCallFailed("open");
        base::Guard<int> guard(fd, [](int descriptor) { ::close(descriptor); });
        struct stat status;
        if (::fstat(fd, &status) < 0)
            lockCallFailed("fstat");
        if (!S_ISREG(status.st_mode))
            throw io::IoException("open", "Not a regular file", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
        // A daemon opens it as root in a directory its own user may write:
        // a second name could make the pid overwrite any file of root's.
        if (status.st_nlink != 1)
            throw io::IoException("open", "More than one link to the file", io::IO_ERROR_UNKNOWN, __FILE__,
                                  __LINE__);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = guard.release();
        } else if (errno == EWOULDBLOCK) {
            const std::string pid = holderPid(fd);
            refusal = "another instance" + (pid.empty() ? std::string() : " (process " + pid + ")") +
                      " holds the lock file '" + path.toString() + "'";
        } else {
            lockCallFailed("flock");
        }
    } catch (const io::IoException&) {
        debug::rethrow("cannot lock '" + path.toString() + "'");
    }
    if (!refusal.empty())
        throw io::IoException(refusal, __FILE__, __LINE__);
    writePid();
}

InstanceLock::~InstanceLock()
{
    ::close(m_fd);
}

void InstanceLock::writePid()
{
    const std::string text = std::to_string(static_cast<unsigned int>(::getpid())) + "\n";
    try {
        if (::ftruncate(m_fd, 0) < 0)
            lockCallFailed("ftruncate");
        const ssize_t n = ::pwrite(m_fd, text.data(), text.size(), 0);
        if (n < 0)
            lockCallFailed("write");
        if (static_cast<std::size_t>(n) != text.size())
            throw io::IoException("write", "Short write", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    } catch (const io::IoException&) {
        debug::rethrow("cannot write lock file '" + m_path.toString() + "'");
    }
}

} // namespace util
} // namespace tamrix
