/*
 * Implements the file sink: each write reads the local time once, formats the line through
 * shims::message, and appends it to the file that the path pattern names at that time.
 */
#include "liblog/File.h"

#include "libbase/DateTime.h"
#include "libbase/Timestamp.h"
#include "libbase/Timezone.h"
#include "libio/Path.h"
#include "libio/StringStream.h"
#include "liblog/Config.h"
#include "liblog/Shims.h"
#include "liblog/posix/LogFile.h"

namespace tamrix {
namespace log {

namespace {

// A path given directly becomes the pattern as it is, and the default timestamp format is filled
// in here rather than left empty.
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

} // namespace

File::File(const FileConfig& config) : Sink(config), m_config(config) {}

File::File(const io::Path& path) : File(fromPath(path)) {}

File::~File() = default;

void File::check()
{
    // Opening the current file makes any IoException surface now rather than at the first message.
    LogFile(io::Path(localNow().format(m_config.path))).close();
}

void File::write(levels::Level level, const std::string& text)
{
    // One clock reading serves both the timestamp and the file name, so a line written across
    // midnight lands in the file that its timestamp names.
    const base::DateTime now = localNow();
    io::StringStream line;
    line.stream() << shims::message(now, m_config.timestampFormat, level, text);
    const std::string& bytes = line.str();

    LogFile file{io::Path(now.format(m_config.path))};
    file.append(bytes);
    file.close();
}

} // namespace log
} // namespace tamrix
