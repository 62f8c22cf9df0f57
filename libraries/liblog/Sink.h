// Where finished log texts go. A sink accepts the levels of its range;
// log() drops a text of any other level and swallows every failure of
// write(), so a lost line never reaches the caller. check() verifies that
// the sink can write and throws otherwise. Sinks take no lock.
#pragma once

#include "libbase/Virtual.h"
#include "liblog/Level.h"
#include "liblog/Range.h"

#include <string>

namespace tamrix {
namespace log {

struct SinkConfig;

class Sink : public base::Virtual {
public:
    explicit Sink(const SinkConfig& config);
    ~Sink() override;

    virtual void check() = 0;
    // Puts one message out, whatever its level.
    virtual void write(levels::Level level, const std::string& text) = 0;

    const Range& range() const { return m_range; }
    void log(levels::Level level, const std::string& text);

private:
    Range m_range;
};

} // namespace log
} // namespace tamrix
