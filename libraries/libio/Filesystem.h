// The file system as the rest of the system sees it: directories are made
// and removed, files removed, renamed, asked for their status, opened as
// File devices, and directories listed, always by Path. On top of that:
// existence and type tests, and uniquely named temporary files and
// directories (the prefix and 8 random letters and digits, created
// exclusively, a new name drawn while the name is taken). System errors are
// IoExceptions with the failed call's name and error code; a missing entry
// is reported by stat's result, not by an exception.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libio/AccessPermissionFlags.h"
#include "libio/OpenFlags.h"

#include <string>

namespace tamrix {
namespace io {

class Directory;
class File;
class Path;
class Stat;

class Filesystem : private base::Virtual {
public:
    ~Filesystem() override;

    virtual void mkdir(const Path& path, const AccessPermissions& permissions) = 0;
    virtual void rmdir(const Path& path) = 0;
    virtual void unlink(const Path& path) = 0;
    virtual void move(const Path& from, const Path& to) = 0;
    // Fills the record; false when the entry does not exist.
    virtual bool stat(const Path& path, Stat& stat, bool followLinks) const = 0;
    // The permissions apply when the file is created.
    virtual base::SharedPtr<File> openFile(const Path& path, const OpenMode& mode,
                                           const AccessPermissions& permissions) = 0;
    virtual base::SharedPtr<Directory> openDir(const Path& path) = 0;

    // A dangling symbolic link does not exist.
    bool exists(const Path& path) const;
    bool isFile(const Path& path) const;
    bool isDirectory(const Path& path) const;
    // Links are not followed.
    bool isLink(const Path& path) const;

    // The prefix and 8 characters of [A-Za-z0-9] from the process-wide
    // random generator.
    static std::string tempName(const std::string& prefix);
    // Whether tempName could have made the name for the prefix.
    static bool isTempName(const std::string& name, const std::string& prefix);
    // Creates a new directory, or a new file opened read-write, inside the
    // directory named by path, and leaves its path there.
    void tempDirectory(Path& path, const std::string& prefix, const AccessPermissions& permissions);
    base::SharedPtr<File> tempFile(Path& path, const std::string& prefix,
                                   const AccessPermissions& permissions);
};

} // namespace io
} // namespace tamrix
