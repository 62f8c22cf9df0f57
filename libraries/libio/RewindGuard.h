// Restores an input stream's position when a scope ends, unless the saved
// position was moved on to keep what was consumed. A failing rewind is
// swallowed.
#pragma once

#include <cstdint>

namespace tamrix {
namespace io {

class InputStream;

class RewindGuard {
public:
    explicit RewindGuard(InputStream& stream);
    ~RewindGuard();

    RewindGuard(const RewindGuard&) = delete;
    RewindGuard& operator=(const RewindGuard&) = delete;

    std::int64_t position() const { return m_position; }
    void setPosition(std::int64_t position) { m_position = position; }

private:
    InputStream& m_stream;
    std::int64_t m_position;
};

} // namespace io
} // namespace tamrix
