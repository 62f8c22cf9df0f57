// The file system of the host over the POSIX calls, used as the one
// process-wide instance (DiskFilesystem::instance()). Paths reach the calls
// as their text. Files are opened as DiskFile devices whose descriptor is
// closed when the last owner releases them (a close error reaches an owner
// that calls reset()); openFd wraps a descriptor the caller keeps. Every
// failed call is the IoException of UnixIoException::fromErrno with the
// call's name; stat reports a missing entry (ENOENT, ENOTDIR) as false.
// No state: usable from any thread.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Singleton.h"
#include "libio/Filesystem.h"

#include <string>

namespace tamrix {
namespace io {

class DiskFile;

class DiskFilesystem : public Filesystem, public base::Singleton<DiskFilesystem> {
public:
    DiskFilesystem();
    ~DiskFilesystem() override;

    void mkdir(const Path& path, const AccessPermissions& permissions) override;
    void rmdir(const Path& path) override;
    void unlink(const Path& path) override;
    // rename
    void move(const Path& from, const Path& to) override;
    bool stat(const Path& path, Stat& stat, bool followLinks) const override;
    base::SharedPtr<File> openFile(const Path& path, const OpenMode& mode,
                                   const AccessPermissions& permissions) override;
    base::SharedPtr<Directory> openDir(const Path& path) override;

    // With OPEN_UNLINK the name is removed right after the open (a failed
    // removal closes the file again and throws "unlink").
    base::SharedPtr<DiskFile> openDiskFile(const Path& path, const OpenMode& mode,
                                           const AccessPermissions& permissions);
    // Makes the directory's entries durable (renames, creations, removals
    // inside it): O_DIRECTORY open, fsync, close. A failure names the call
    // ("open", "fsync", "close").
    void syncDirectory(const Path& path);
    // Releasing the result leaves the descriptor open.
    base::SharedPtr<DiskFile> openFd(int fd, const OpenMode& mode);
    // As tempFile; with unlinkAfterOpen the file has no name left and
    // disappears with its descriptor.
    base::SharedPtr<DiskFile> openTempfile(Path& path, const std::string& prefix,
                                           const AccessPermissions& permissions,
                                           bool unlinkAfterOpen);
};

} // namespace io
} // namespace tamrix
