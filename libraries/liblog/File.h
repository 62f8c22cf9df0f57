// The sink that appends to a file whose name is a DateTime format pattern
// taken at the local time of each message, so that a pattern with date
// directives starts a new file when the date changes, with no state kept
// between messages. Each message opens the file (LogFile: append, never
// through a symbolic link, created 0640 and missing directories 0750
// whatever the umask), writes one line "<timestamp> [<LEVEL>] <text>" and
// closes it; reopening per line is what lets the file be rotated under a
// running daemon. Failures are the IoExceptions of the system calls;
// check() raises them, log() drops them.
#pragma once

#include "liblog/FileConfig.h"
#include "liblog/Sink.h"

#include <string>

namespace tamrix {
namespace io {
class Path;
}

namespace log {

class File : public Sink {
public:
    // The texts are kept as given: a SinkSet has filled an empty format.
    explicit File(const FileConfig& config);
    // Every level, the path's text as the pattern, the default format.
    explicit File(const io::Path& path);
    ~File() override;

    // Opens and closes the file that the current time names.
    void check() override;
    void write(levels::Level level, const std::string& text) override;

private:
    FileConfig m_config;
};

} // namespace log
} // namespace tamrix
