#include "libmime/FileBackend.h"

#include "libio/File.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"
#include "libmime/FileStore.h"

namespace tamrix {
namespace mime {

const std::string FileBackend::FILE_PREFIX = "mime-entity-";

FileBackend::FileBackend(const io::Path& directory) : m_directory(directory)
{
}

FileBackend::~FileBackend()
{
    for (const io::Path& path : m_files) {
        try {
            io::DiskFilesystem::instance().unlink(path);
        } catch (...) {
            // Already gone or not removable: the next one is still removed.
        }
    }
}

base::SharedPtr<Store> FileBackend::allocate()
{
    io::Path path(m_directory);
    // The mail text is the sender's and the recipients' business only.
    io::DiskFilesystem::instance().openTempfile(path, FILE_PREFIX, io::PERM_USER_RW, false);
    m_files.reserve(m_files.size() + 1);
    base::SharedPtr<Store> store(new FileStore(path));
    m_files.push_back(path);
    return store;
}

} // namespace mime
} // namespace tamrix
