// A memory buffer in which a writer assembles a body whose size must be
// written before it: write the body to output(), finish() to learn its size,
// write the size, then copyTo() the body out. One writer, one value.
// Failures are those of the streams (memory exhausted, the target stream's
// device errors).
#pragma once

#include "libio/Buffer.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"

#include <cstdint>

namespace tamrix {
namespace serialize {
namespace proto {
namespace impl {

class Buffered {
public:
    static constexpr std::size_t STREAM_BUFFER_SIZE = 512;

    Buffered();
    ~Buffered();
    Buffered(const Buffered&) = delete;
    Buffered& operator=(const Buffered&) = delete;

    io::OutputStream& output() { return m_output; }
    // Flushes the writer, goes back to the start and returns the size.
    std::uint64_t finish();
    // After finish(): copies the whole body to out; returns its size.
    std::uint64_t copyTo(io::OutputStream& out);
    // Empties the buffer for another body.
    void clear();

private:
    io::Buffer m_buffer;
    io::OutputStream m_output;
    io::InputStream m_input;
    std::uint64_t m_size;
};

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
