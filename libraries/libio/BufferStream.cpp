/*
 * Ties an output stream with a 128-byte buffer to a write-only Buffer member; the Buffer is
 * declared first, so it is built before the stream that writes into it.
 */
#include "libio/BufferStream.h"

namespace tamrix {
namespace io {

namespace {

const std::size_t STREAM_BUFFER = 128;

} // namespace

BufferStream::BufferStream() : m_buffer(OpenMode(OPEN_WRITE)), m_stream(m_buffer, STREAM_BUFFER) {}

BufferStream::~BufferStream() = default;

const char* BufferStream::data(std::size_t offset) const
{
    // The flush moves the stream's buffered bytes into the Buffer before they are read; the stream
    // is mutable so that a const call can do this.
    m_stream.flush();
    return static_cast<const char*>(m_buffer.data()) + offset;
}

void BufferStream::clear()
{
    // The stream's pending bytes are dropped and its count goes back to 0, then the Buffer is
    // truncated at position 0.
    m_stream.reset(0);
    m_buffer.seek(0, FROM_BEGIN);
    m_buffer.truncate();
}

} // namespace io
} // namespace tamrix
