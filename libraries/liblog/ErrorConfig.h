// The configuration of a standard-error sink: its level range and the
// timestamp format of its lines (empty: the format of the sink set's
// Config). Defaults: every level, empty format.
#pragma once

#include "liblog/SinkConfig.h"

#include <string>

namespace tamrix {
namespace log {

struct ErrorConfig : public SinkConfig {
    ErrorConfig() : SinkConfig(Range::ALL) {}

    std::string timestampFormat;
};

} // namespace log
} // namespace tamrix
