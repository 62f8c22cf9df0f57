/*
 * Filters by range before write() and discards whatever write() throws, so logging never fails its
 * caller.
 */
#include "liblog/Sink.h"

#include "liblog/SinkConfig.h"

namespace tamrix {
namespace log {

Sink::Sink(const SinkConfig& config) : m_range(config.range) {}

Sink::~Sink() = default;

void Sink::log(levels::Level level, const std::string& text)
{
    if (!m_range.contains(level))
        return;
    try {
        write(level, text);
    } catch (...) {
    }
}

} // namespace log
} // namespace tamrix
