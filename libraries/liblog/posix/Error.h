// The sink that writes to standard error (descriptor 2): each message as one
// line "<timestamp> [<LEVEL>] <text>" in local time, put out with as few
// write calls as possible (one in the normal case) so that lines of
// concurrent threads do not mix. A failing write, an interruption included,
// loses the rest of that line silently. An empty timestamp format means
// DEFAULT_TIMESTAMP_FORMAT.
#pragma once

#include "liblog/ErrorConfig.h"
#include "liblog/Sink.h"

#include <string>

namespace tamrix {
namespace log {

class Error : public Sink {
public:
    explicit Error(const ErrorConfig& config);
    ~Error() override;

    // Nothing to verify.
    void check() override;
    void write(levels::Level level, const std::string& text) override;

private:
    ErrorConfig m_config;
};

} // namespace log
} // namespace tamrix
