/*
 * Keeps one read-write memory buffer with an output and an input stream over it. The writer fills
 * it through the output stream; finish() flushes, measures and rewinds, so the input stream reads
 * from the start. copyTo() then streams the body out in chunks of STREAM_BUFFER_SIZE, and clear()
 * empties the buffer for the next body.
 */
#include "libserialize/proto/Buffered.h"

#include "libserialize/proto/Coders.h"

namespace tamrix {
namespace serialize {
namespace proto {
namespace impl {

Buffered::Buffered()
    : m_buffer(io::OPEN_READ | io::OPEN_WRITE),
      m_output(m_buffer, STREAM_BUFFER_SIZE),
      m_input(m_buffer, STREAM_BUFFER_SIZE),
      m_size(0)
{
}

Buffered::~Buffered() = default;

std::uint64_t Buffered::finish()
{
    m_output.flush();
    m_size = static_cast<std::uint64_t>(m_buffer.seek(0, io::FROM_END));
    m_buffer.seek(0, io::FROM_BEGIN);
    m_input.reset(0, 1);
    return m_size;
}

std::uint64_t Buffered::copyTo(io::OutputStream& out)
{
    char chunk[STREAM_BUFFER_SIZE];
    std::uint64_t left = m_size;
    while (left != 0) {
        const std::size_t want = left < sizeof(chunk) ? static_cast<std::size_t>(left) : sizeof(chunk);
        const std::size_t got = m_input.read(chunk, want);
        // A read that yields nothing ends the copy early, and the returned count then falls short
        // of the size.
        if (got == 0)
            break;
        writeBytes(out, chunk, got);
        left -= got;
    }
    return m_size - left;
}

void Buffered::clear()
{
    finish();
    m_buffer.truncate();
    m_output.reset(0);
    m_input.reset(0, 1);
    m_size = 0;
}

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
