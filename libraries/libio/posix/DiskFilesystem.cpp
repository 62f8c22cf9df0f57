/*
 * Implements the host file system over POSIX calls. Each operation turns its Path into text, makes
 * one system call, and on failure throws through failed(), which wraps errno with the call's name.
 * Files and directories are handed out in shared pointers whose destroy policy (CloseFile,
 * DiskDirectory::Close) deletes the object and then closes the descriptor or stream; openFd uses a
 * plain make_shared, so the descriptor stays open. openDiskFile is the common path behind openFile
 * and openTempfile. A Guard closes a fresh descriptor or stream if building the object throws, and
 * is released once the shared pointer owns it.
 */
#include "libio/posix/DiskFilesystem.h"

#include "libbase/Guard.h"
#include "libio/Directory.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/FileStatus.h"
#include "libio/posix/UnixIoException.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace tamrix {
namespace io {

namespace {

// Reads errno at the throw, so it must be called straight after the failing call, before anything
// else can change errno. The file and line in the exception are always this helper's, not the
// caller's.
[[noreturn]] void failed(const char* call)
{
    throw UnixIoException::fromErrno(call, errno, __FILE__, __LINE__);
}

// Maps OpenMode bits onto open(2) flags. Write without read gives O_WRONLY, and a mode with
// neither read nor write gives O_RDONLY. For example,
// OPEN_READ|OPEN_WRITE|OPEN_CREATE|OPEN_EXCLUSIVE gives O_RDWR|O_CREAT|O_EXCL. OPEN_SEEK and
// OPEN_UNLINK add no flag; OPEN_UNLINK is handled after the open in openDiskFile.
int openFlags(const OpenMode& mode)
{
    int flags;
    if (mode & OPEN_READ)
        flags = (mode & OPEN_WRITE) ? O_RDWR : O_RDONLY;
    else
        flags = (mode & OPEN_WRITE) ? O_WRONLY : O_RDONLY;
    if (mode & OPEN_APPEND)
        flags |= O_APPEND;
    if (mode & OPEN_CREATE)
        flags |= O_CREAT;
    if (mode & OPEN_EXCLUSIVE)
        flags |= O_EXCL;
    if (mode & OPEN_TRUNCATE)
        flags |= O_TRUNC;
    if (mode & OPEN_NOFOLLOW)
        flags |= O_NOFOLLOW;
    return flags;
}

// Closes once: after EINTR the descriptor is already released, and a second
// close could hit a descriptor another thread has just been given.
void closeDescriptor(int fd)
{
    // Any close error other than EINTR throws "close".
    if (::close(fd) < 0 && errno != EINTR)
        failed("close");
}

// Destroy policy of the pointer openDiskFile hands out. The unique_ptr is set up before the close,
// so the DiskFile is deleted even when closeDescriptor throws.
struct CloseFile {
    void operator()(DiskFile* file) const
    {
        std::unique_ptr<DiskFile> owned(file);
        closeDescriptor(file->handle());
    }
};

// A directory listing over a DIR stream, kept together with the path it was opened with, which
// dirname() returns.
class DiskDirectory : public Directory {
public:
    DiskDirectory(DIR* stream, const Path& path) : m_stream(stream), m_path(path) {}

    // Destroy policy of the pointer openDir hands out.
    struct Close {
        void operator()(DiskDirectory* directory) const
        {
            // As in CloseFile, the object is deleted whether or not closedir fails; a failure
            // throws "closedir".
            std::unique_ptr<DiskDirectory> owned(directory);
            if (::closedir(directory->m_stream) < 0)
                failed("closedir");
        }
    };

    // Restarts the listing, so next() gives the entries from the first one again.
    void rewind() override { ::rewinddir(m_stream); }

    bool next(std::string& name) override
    {
        // readdir returns null both at the end and on error, and only a changed errno tells the
        // two apart. At the end errno stays 0 and next() returns false.
        errno = 0;
        const struct dirent* entry = ::readdir(m_stream);
        if (!entry) {
            if (errno != 0)
                failed("readdir");
            return false;
        }
        // Copied because the entry's storage belongs to the stream and a later readdir may reuse
        // it.
        name = entry->d_name;
        return true;
    }

    const Path& dirname() const override { return m_path; }

private:
    DIR* m_stream;
    Path m_path;
};

} // namespace

DiskFilesystem::DiskFilesystem() = default;

DiskFilesystem::~DiskFilesystem() = default;

void DiskFilesystem::mkdir(const Path& path, const AccessPermissions& permissions)
{
    // The mode from toMode is still reduced by the process umask.
    if (::mkdir(path.toString().c_str(), toMode(permissions)) < 0)
        failed("mkdir");
}

void DiskFilesystem::rmdir(const Path& path)
{
    if (::rmdir(path.toString().c_str()) < 0)
        failed("rmdir");
}

void DiskFilesystem::unlink(const Path& path)
{
    if (::unlink(path.toString().c_str()) < 0)
        failed("unlink");
}

void DiskFilesystem::move(const Path& from, const Path& to)
{
    // POSIX rename replaces an existing target name.
    if (::rename(from.toString().c_str(), to.toString().c_str()) < 0)
        failed("rename");
}

bool DiskFilesystem::stat(const Path& path, Stat& stat, bool followLinks) const
{
    struct stat s;
    const std::string text = path.toString();
    // lstat describes a link itself; stat describes what the link points to.
    const int result = followLinks ? ::stat(text.c_str(), &s) : ::lstat(text.c_str(), &s);
    if (result < 0) {
        // Both errors mean there is no such entry. ENOTDIR covers a regular file used as a
        // directory component, as in "file/below". Any other error, for example EACCES, throws
        // under the name of the call used.
        if (errno == ENOENT || errno == ENOTDIR)
            return false;
        failed(followLinks ? "stat" : "lstat");
    }
    toStat(s, stat);
    return true;
}

base::SharedPtr<File> DiskFilesystem::openFile(const Path& path, const OpenMode& mode,
                                               const AccessPermissions& permissions)
{
    return openDiskFile(path, mode, permissions);
}

base::SharedPtr<Directory> DiskFilesystem::openDir(const Path& path)
{
    DIR* stream = ::opendir(path.toString().c_str());
    if (!stream)
        failed("opendir");
    // If new throws, the guard closes the stream. After release(), the Close policy owns both the
    // stream and the object.
    base::Guard<DIR*> guard(stream, [](DIR* s) { ::closedir(s); });
    DiskDirectory* directory = new DiskDirectory(stream, path);
    guard.release();
    return base::SharedPtr<Directory>(
        directory, base::make_counter_from_dtor(base::make_destructor(directory, DiskDirectory::Close())));
}

base::SharedPtr<DiskFile> DiskFilesystem::openDiskFile(const Path& path, const OpenMode& mode,
                                                       const AccessPermissions& permissions)
{
    const int fd = ::open(path.toString().c_str(), openFlags(mode), toMode(permissions));
    if (fd < 0)
        failed("open");
    // Guards the descriptor only until the shared pointer with CloseFile has taken it over.
    base::Guard<int> guard(fd, closeDescriptor);
    DiskFile* raw = new DiskFile(fd, mode);
    // From here the policy owns the descriptor and the object.
    guard.release();
    base::SharedPtr<DiskFile> file(
        raw, base::make_counter_from_dtor(base::make_destructor(raw, CloseFile())));
    // The name goes right after the open. The file stays usable through its descriptor and
    // vanishes when the descriptor closes.
    if (mode & OPEN_UNLINK) {
        if (::unlink(path.toString().c_str()) < 0) {
            // Saved first, because closing the file below can overwrite errno.
            const int error = errno;
            {
                // Closed with a plain release: the unlink error is the one
                // to report.
                base::SharedPtr<DiskFile> dropped;
                dropped.swap(file);
            }
            throw UnixIoException::fromErrno("unlink", error, __FILE__, __LINE__);
        }
    }
    return file;
}

void DiskFilesystem::syncDirectory(const Path& path)
{
    // O_DIRECTORY makes a path that is not a directory fail at the open with ENOTDIR. O_CLOEXEC
    // keeps the descriptor out of any program the process execs.
    const int fd = ::open(path.toString().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failed("open");
    if (::fsync(fd) < 0) {
        // The fsync error is saved and the descriptor is closed without checking the result, so
        // the fsync error is the one reported.
        const int error = errno;
        ::close(fd);
        throw UnixIoException::fromErrno("fsync", error, __FILE__, __LINE__);
    }
    closeDescriptor(fd);
}

base::SharedPtr<DiskFile> DiskFilesystem::openFd(int fd, const OpenMode& mode)
{
    // No destroy policy is given, so releasing the last owner only deletes the DiskFile, and
    // destroying a DiskFile does not close its descriptor.
    return base::make_shared<DiskFile>(fd, mode);
}

// path is in and out: on entry it names the directory, on return it names the file that was
// created.
base::SharedPtr<DiskFile> DiskFilesystem::openTempfile(Path& path, const std::string& prefix,
                                                       const AccessPermissions& permissions,
                                                       bool unlinkAfterOpen)
{
    // With OPEN_CREATE|OPEN_EXCLUSIVE, a name that is already taken fails with EEXIST, which maps
    // to IO_ERROR_EXISTS and makes the loop draw another name.
    OpenMode mode = OPEN_READ | OPEN_WRITE | OPEN_SEEK | OPEN_CREATE | OPEN_EXCLUSIVE;
    if (unlinkAfterOpen)
        mode.set(OPEN_UNLINK);
    const Path directory(path);
    for (;;) {
        // Reset each round, so down() appends the new name to the directory and not to the
        // previous attempt.
        path = directory;
        path.down(tempName(prefix));
        try {
            return openDiskFile(path, mode, permissions);
        } catch (const IoException& e) {
            // Only a name collision retries, and without a bound; every other error, such as a
            // missing directory, propagates.
            if (e.errorcode() != IO_ERROR_EXISTS)
                throw;
        }
    }
}

} // namespace io
} // namespace tamrix
