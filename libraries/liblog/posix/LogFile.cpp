#include "liblog/posix/LogFile.h"

#include "libio/Path.h"
#include "libio/posix/UnixIoException.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tamrix {
namespace log {

namespace {

[[noreturn]] void failed(const char* call, int error)
{
    throw io::UnixIoException::fromErrno(call, error, __FILE__, __LINE__);
}

// O_NOFOLLOW: a link planted where the file belongs must not send the lines
// (or the creation) into the file it points at. O_NONBLOCK: a FIFO planted
// there fails the open at once instead of holding the logging thread until
// a reader appears; it changes nothing for a regular file.
const int OPEN_FLAGS = O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

// The umask may have taken bits away; chmod through the descriptor, so that
// the entry just made is the one changed.
bool setMode(int fd, unsigned int mode)
{
    if (::fchmod(fd, static_cast<mode_t>(mode)) == 0)
        return true;
    const int error = errno;
    ::close(fd);
    errno = error;
    return false;
}

// -1 with errno when the file cannot be made.
int createFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), OPEN_FLAGS | O_CREAT | O_EXCL, LogFile::FILE_MODE);
    if (fd >= 0 && !setMode(fd, LogFile::FILE_MODE))
        failed("fchmod", errno);
    return fd;
}

void makeDirectories(const io::Path& directory)
{
    if (directory.getPath().empty())
        return;
    if (directory.getPath().size() > 1)
        makeDirectories(directory.getDirectory());
    const std::string text = directory.toString();
    if (::mkdir(text.c_str(), LogFile::DIRECTORY_MODE) < 0) {
        if (errno == EEXIST)
            return;
        failed("mkdir", errno);
    }
    const int fd = ::open(text.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        failed("open", errno);
    if (!setMode(fd, LogFile::DIRECTORY_MODE))
        failed("fchmod", errno);
    ::close(fd);
}

} // namespace

LogFile::LogFile(const io::Path& path) : m_fd(-1)
{
    const std::string text = path.toString();
    m_fd = ::open(text.c_str(), OPEN_FLAGS);
    if (m_fd >= 0)
        return;
    if (errno != ENOENT)
        failed("open", errno);
    m_fd = createFile(text);
    if (m_fd < 0 && errno == ENOENT) {
        makeDirectories(path.getDirectory());
        m_fd = createFile(text);
    }
    // Another writer created it first.
    if (m_fd < 0 && errno == EEXIST)
        m_fd = ::open(text.c_str(), OPEN_FLAGS);
    if (m_fd < 0)
        failed("open", errno);
}

LogFile::~LogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LogFile::append(const std::string& bytes)
{
    std::string::size_type done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            failed("write", written < 0 ? errno : EIO);
        done += static_cast<std::string::size_type>(written);
    }
}

void LogFile::close()
{
    const int fd = m_fd;
    m_fd = -1;
    // After EINTR the descriptor is released already; no second close.
    if (::close(fd) < 0 && errno != EINTR)
        failed("close", errno);
}

} // namespace log
} // namespace tamrix
