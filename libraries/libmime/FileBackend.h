// The backend of temporary files: allocate() creates a new, empty file
// named "mime-entity-" and a unique part in the backend's directory, readable
// and writable by the owner only (0600), and returns a FileStore over it.
// The backend removes every file it created when it is destroyed (a failed
// removal is skipped); stores still held afterwards refer to deleted files.
// Given the directory; a directory that is not writable makes allocate()
// fail with the io::IoException of the file system and adds nothing.
#pragma once

#include "libio/Path.h"
#include "libmime/Backend.h"

#include <string>
#include <vector>

namespace tamrix {
namespace mime {

class FileBackend : public Backend {
public:
    static const std::string FILE_PREFIX;

    explicit FileBackend(const io::Path& directory);
    ~FileBackend() override;

    FileBackend(const FileBackend&) = delete;
    FileBackend& operator=(const FileBackend&) = delete;

    base::SharedPtr<Store> allocate() override;

    // The files created so far, in allocation order.
    const std::vector<io::Path>& files() const { return m_files; }

private:
    io::Path m_directory;
    std::vector<io::Path> m_files;
};

} // namespace mime
} // namespace tamrix
