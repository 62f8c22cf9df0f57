// The one sink of a Log built from a Config: every configured file sink,
// then every standard-error sink, then every system-log sink, each group in
// configuration order. Its own range covers the ranges of all its sinks,
// cut down to the Config's range, so that most messages no sink wants stop
// before they are formatted; with no sinks it is empty. write() hands the
// message to each sink, which applies its own range and drops its own
// failures. A sink that cannot be created, or a failing check(), is logged
// through the set at ERROR ("Log creation failed: ...", "Log access
// failed: ...") and thrown to the caller.
#pragma once

#include "libbase/SharedPtr.h"
#include "liblog/Sink.h"

#include <string>
#include <vector>

namespace tamrix {
namespace log {

struct Config;

class SinkSet : public Sink {
public:
    explicit SinkSet(const Config& config);
    ~SinkSet() override;

    // Replaces the sinks by those of the configuration; with ignoreErrors a
    // sink that cannot be created is left out.
    void init(const Config& config, bool ignoreErrors);

    // Checks the sinks in order up to the first failure.
    void check() override;
    void write(levels::Level level, const std::string& text) override;

private:
    std::vector<base::SharedPtr<Sink>> m_sinks;
};

} // namespace log
} // namespace tamrix
