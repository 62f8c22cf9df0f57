/*
 * Keeps only the path and asks the disk file system on every call, so size() reflects the file as
 * it is now and each open() yields a separate device.
 */
#include "libmime/FileStore.h"

#include "libdebug/Assert.h"
#include "libio/File.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFilesystem.h"

namespace tamrix {
namespace mime {

FileStore::FileStore(const io::Path& path) : m_path(path)
{
}

FileStore::~FileStore() = default;

long FileStore::size() const
{
    io::Stat stat;
    TAMRIX_EXPECT(io::DiskFilesystem::instance().stat(m_path, stat, true));
    return static_cast<long>(stat.size);
}

base::SharedPtr<io::SeekableDevice> FileStore::open(const base::BitFlags<io::OpenFlags, 32>& flags)
{
    return io::DiskFilesystem::instance().openFile(m_path, flags, io::PERM_ALL_RW);
}

} // namespace mime
} // namespace tamrix
