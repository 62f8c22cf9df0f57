// A log sink for the tests of the daemon's catalogues: it keeps the text of
// every line that reaches it, at every level.
#pragma once

#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace common {
namespace test {

class RecordingSink : public log::Sink {
public:
    RecordingSink() : log::Sink(log::SinkConfig(log::Range::ALL)) {}
    void check() override {}
    void write(log::levels::Level, const std::string& text) override { lines.push_back(text); }

    std::vector<std::string> lines;
};

} // namespace test
} // namespace common
} // namespace sorvane
} // namespace tamrix
