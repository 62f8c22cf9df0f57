// Restores an input stream's position when a scope ends, unless the saved
// position was moved on to keep what was consumed. The restore at the end of
// the scope is for unwinding and swallows a failing rewind; a caller that
// goes on reading calls restore(), which throws RewindFailed instead.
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
    // Goes back to the saved position now; RewindFailed if the stream's
    // history no longer reaches it.
    void restore();

private:
    InputStream& m_stream;
    std::int64_t m_position;
};

} // namespace io
} // namespace tamrix
