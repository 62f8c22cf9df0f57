// The sink configuration of a log: a level range that limits every sink,
// the file, standard-error and system-log sinks, and the default timestamp
// format of the printed lines. A default Config has no sinks (so it logs
// nothing), the range ALL and DEFAULT_TIMESTAMP_FORMAT; the other
// constructors hold one sink.
#pragma once

#include "liblog/ErrorConfig.h"
#include "liblog/FileConfig.h"
#include "liblog/Range.h"
#include "liblog/SyslogConfig.h"

#include <string>
#include <vector>

namespace tamrix {
namespace log {

// Inline, so that static objects of other source files may use it.
inline const std::string DEFAULT_TIMESTAMP_FORMAT = "%Y-%m-%d %H:%M:%S";

struct Config {
    Config();
    explicit Config(const SyslogConfig& syslog);
    explicit Config(const ErrorConfig& error);
    explicit Config(const FileConfig& file);

    Range range;
    std::vector<FileConfig> files;
    std::vector<ErrorConfig> errors;
    std::vector<SyslogConfig> syslogs;
    std::string timestampFormat;
};

} // namespace log
} // namespace tamrix
