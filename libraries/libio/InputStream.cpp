/*
 * Buffers bytes from a readable Device so parsers can read them one at a time and go back a
 * bounded distance. m_position is the next unread byte, m_fill the end of the delivered bytes, and
 * m_logicalPosition the count of bytes consumed overall. A refill keeps the newest rewindLimit
 * bytes at the front of the buffer so rewind() can still reach them. Newlines in the bytes a
 * refill drops go into m_line, and line() adds the newlines still buffered before m_position.
 */
#include "libio/InputStream.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

InputStream::InputStream(const base::SharedPtr<Device>& device)
    : InputStream(device, device->blockSize())
{
}

InputStream::InputStream(const base::SharedPtr<Device>& device, std::size_t bufferSize,
                         std::size_t rewindLimit)
    : m_device(device),
      m_bufferSize(bufferSize),
      m_rewindLimit(rewindLimit),
      m_fill(0),
      m_position(0),
      m_logicalPosition(0),
      m_line(1)
{
    init();
}

InputStream::InputStream(Device& device) : InputStream(base::fake_shared(device))
{
}

InputStream::InputStream(Device& device, std::size_t bufferSize, std::size_t rewindLimit)
    : InputStream(base::fake_shared(device), bufferSize, rewindLimit)
{
}

void InputStream::init()
{
    TAMRIX_ASSERT(m_device->openMode() & OPEN_READ);
    TAMRIX_ASSERT(m_bufferSize > 0);
    // The extra rewindLimit bytes leave room for bufferSize new bytes after the kept history.
    m_buffer.reset(new unsigned char[m_bufferSize + m_rewindLimit]);
}

InputStream::~InputStream() = default;

std::size_t InputStream::read(void* buffer, std::size_t bufferSize)
{
    if (bufferSize == 0)
        return 0;
    TAMRIX_ASSERT(bufferSize == 0 || buffer != 0);
    if (m_position == m_fill && !underflow())
        return 0;
    const std::size_t n = std::min(bufferSize, m_fill - m_position);
    std::memcpy(buffer, m_buffer.get() + m_position, n);
    m_position += n;
    m_logicalPosition += static_cast<std::int64_t>(n);
    return n;
}

bool InputStream::underflow()
{
    TAMRIX_ASSERT(m_position == m_fill);
    const std::size_t keep = m_rewindLimit;
    // Example with rewind limit 128 and 200 bytes filled: the first 72 are dropped with their
    // newlines counted, the last 128 move to the front, and reading resumes at offset 128.
    if (m_fill > keep) {
        const std::size_t dropped = m_fill - keep;
        m_line += static_cast<unsigned int>(std::count(m_buffer.get(), m_buffer.get() + dropped, '\n'));
        if (keep != 0)
            std::memmove(m_buffer.get(), m_buffer.get() + dropped, keep);
        // Consistent before the device is asked, so that a failing read
        // leaves a stream that can still be rewound and read again.
        m_position = m_fill = keep;
    }
    const std::size_t n =
        m_device->read(m_buffer.get() + m_position, m_bufferSize + m_rewindLimit - m_position);
    m_fill = m_position + n;
    // Zero leaves m_fill at m_position, so the next read asks the device again.
    return n != 0;
}

void InputStream::rewind(std::int64_t pos)
{
    TAMRIX_ASSERT(pos <= m_logicalPosition);
    const std::uint64_t back = static_cast<std::uint64_t>(m_logicalPosition - pos);
    // Example: at logical position 500 with m_position 130, going to 400 lands at position 30,
    // while going to 300 fails.
    if (back > m_position)
        throw RewindFailed("Rewind limit exceeded", __FILE__, __LINE__);
    m_position -= static_cast<std::size_t>(back);
    m_logicalPosition = pos;
}

unsigned int InputStream::line() const
{
    // Counting only up to m_position lets the line number follow rewind() backwards.
    return m_line + static_cast<unsigned int>(std::count(m_buffer.get(), m_buffer.get() + m_position, '\n'));
}

void InputStream::reset(std::int64_t logicalPosition, unsigned int line)
{
    m_fill = 0;
    m_position = 0;
    m_logicalPosition = logicalPosition;
    m_line = line;
}

} // namespace io
} // namespace tamrix
