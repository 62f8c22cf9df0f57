#include "liblog/File.h"

#include "libbase/DateTime.h"
#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libio/AccessPermissionFlags.h"
#include "libio/File.h"
#include "libio/IoException.h"
#include "libio/OpenFlags.h"
#include "libio/OutputStream.h"
#include "libio/Path.h"
#include "libio/StringStream.h"
#include "libio/posix/DiskFilesystem.h"
#include "liblog/Config.h"
#include "liblog/Shims.h"

namespace tamrix {
namespace log {

namespace {

FileConfig fromPath(const io::Path& path)
{
    FileConfig config;
    config.path = path.toString();
    config.timestampFormat = DEFAULT_TIMESTAMP_FORMAT;
    return config;
}

base::DateTime localNow()
{
    return base::Timestamp::now().toDateTime(base::Timezone(base::Timezone::LOCAL));
}

// Every ancestor first; entries that exist already are fine.
void makeDirectories(const io::Path& directory)
{
    if (directory.getPath().empty())
        return;
    if (directory.getPath().size() > 1)
        makeDirectories(directory.getDirectory());
    try {
        io::DiskFilesystem::instance().mkdir(directory, io::PERM_ALL_RWX);
    } catch (const io::IoException& e) {
        if (e.errorcode() != io::IO_ERROR_EXISTS)
            throw;
    }
}

base::SharedPtr<io::File> open(const io::Path& path)
{
    const io::OpenMode mode = io::OpenMode(io::OPEN_WRITE) | io::OpenMode(io::OPEN_APPEND) |
                              io::OpenMode(io::OPEN_CREATE);
    io::DiskFilesystem& filesystem = io::DiskFilesystem::instance();
    try {
        return filesystem.openFile(path, mode, io::PERM_ALL_RW);
    } catch (const io::IoException& e) {
        if (e.errorcode() != io::IO_ERROR_NOT_FOUND)
            throw;
    }
    makeDirectories(path.getDirectory());
    return filesystem.openFile(path, mode, io::PERM_ALL_RW);
}

} // namespace

File::File(const FileConfig& config) : Sink(config), m_config(config) {}

File::File(const io::Path& path) : File(fromPath(path)) {}

File::~File() = default;

void File::check()
{
    base::SharedPtr<io::File> file = open(io::Path(localNow().format(m_config.path)));
    file.reset();
}

void File::write(levels::Level level, const std::string& text)
{
    const base::DateTime now = localNow();
    io::StringStream line;
    line.stream() << shims::message(now, m_config.timestampFormat, level, text);
    const std::string& bytes = line.str();

    base::SharedPtr<io::File> file = open(io::Path(now.format(m_config.path)));
    {
        // A buffer that holds the whole line: one append per line, so that
        // lines of concurrent writers do not mix.
        io::OutputStream stream(*file, bytes.size());
        stream << bytes;
        stream.flush();
    }
    // Closes now, so that a failing close reaches the caller.
    file.reset();
}

} // namespace log
} // namespace tamrix
