// The part of every sink's configuration record that all sinks share: the
// range of levels the sink accepts.
#pragma once

#include "liblog/Range.h"

namespace tamrix {
namespace log {

struct SinkConfig {
    explicit SinkConfig(const Range& range) : range(range) {}

    Range range;
};

} // namespace log
} // namespace tamrix
