// An output stream that prints into a memory buffer it owns: print into
// stream(), read the bytes through data(). The stream buffers 128 bytes;
// data() flushes them, size() counts them already. The object holds a
// stream over its own member, so it is neither copied nor moved. Failures
// are those of the output stream (memory exhausted).
#pragma once

#include "libio/Buffer.h"
#include "libio/OutputStream.h"

#include <cstddef>

namespace tamrix {
namespace io {

class BufferStream {
public:
    BufferStream();
    ~BufferStream();
    BufferStream(const BufferStream&) = delete;
    BufferStream& operator=(const BufferStream&) = delete;

    OutputStream& stream() { return m_stream; }
    // Flushes, then points at the byte at that offset; the caller keeps the
    // offset within size().
    const char* data(std::size_t offset) const;
    // Bytes printed so far, buffered ones included.
    std::size_t size() const { return static_cast<std::size_t>(m_stream.tell()); }
    bool empty() const { return size() == 0; }
    // Drops buffered bytes and the content.
    void clear();

private:
    Buffer m_buffer;
    mutable OutputStream m_stream;
};

} // namespace io
} // namespace tamrix
