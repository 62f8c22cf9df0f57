// The configuration of a file sink: its level range, the file name as a
// DateTime format pattern (so that a pattern with date directives names a
// new file when the date changes), and the timestamp format of its lines
// (empty: the format of the sink set's Config). Defaults: every level, empty
// pattern and format.
#pragma once

#include "liblog/SinkConfig.h"

#include <string>

namespace tamrix {
namespace log {

struct FileConfig : public SinkConfig {
    FileConfig() : SinkConfig(Range::ALL) {}

    std::string path;
    std::string timestampFormat;
};

} // namespace log
} // namespace tamrix
