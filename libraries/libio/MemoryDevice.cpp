/*
 * Implements the read-only memory view. Reads copy from the covered block at the current position
 * and advance it. Seeks compute a signed target from the start, the position or the end. Writes
 * and truncation fail by assertion. The pointer-and-size constructor starts from an empty view and
 * then covers the block, while the string constructor points straight at the string's characters.
 */
#include "libio/MemoryDevice.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

unsigned char EMPTY_BUFFER[1] = {0};

MemoryDevice::MemoryDevice(const OpenMode& mode)
    : SeekableDevice(mode), m_data(nullptr), m_size(0), m_position(0)
{
}

MemoryDevice::MemoryDevice(const void* data, std::size_t size)
    : SeekableDevice(OPEN_READ | OPEN_SEEK), m_data(nullptr), m_size(0), m_position(0)
{
    // Asserts that a null block comes only with size 0, then covers it without moving the
    // position.
    setBuffer(data, size);
}

MemoryDevice::MemoryDevice(const std::string& text)
    : SeekableDevice(OPEN_READ | OPEN_SEEK),
      m_data(reinterpret_cast<const unsigned char*>(text.data())),
      m_size(text.size()),
      m_position(0)
{
}

MemoryDevice::~MemoryDevice() = default;

void MemoryDevice::setBuffer(const void* buffer, std::size_t size)
{
    TAMRIX_ASSERT(buffer != 0 || size == 0u);
    cover(buffer, size);
}

std::size_t MemoryDevice::read(void* buffer, std::size_t bufferSize)
{
    TAMRIX_ASSERT(openMode() & OPEN_READ);
    if (bufferSize == 0)
        return 0;
    TAMRIX_ASSERT(bufferSize == 0 || buffer != 0);
    // seek and setPosition may leave the position past the end, so this reports end of data
    // instead of letting m_size - m_position wrap.
    if (m_position >= m_size)
        return 0;
    // With size 10, position 7 and a 5-byte buffer, 3 bytes are copied and the position becomes
    // 10.
    const std::size_t n = std::min(bufferSize, m_size - m_position);
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
}

std::size_t MemoryDevice::write(const void*, std::size_t)
{
    TAMRIX_FAIL("Illegal operation");
}

void MemoryDevice::flush()
{
}

std::size_t MemoryDevice::blockSize() const
{
    // A 5-byte block gives 16, a 100-byte one 100 and a 1000-byte one 256.
    return m_size < 16 ? 16 : m_size > 256 ? 256 : m_size;
}

std::int64_t MemoryDevice::tell() const
{
    return static_cast<std::int64_t>(m_position);
}

std::int64_t MemoryDevice::seek(std::int64_t offset, SeekReference origin)
{
    std::int64_t base = 0;
    // Any other origin counts from the start, so the base stays 0.
    if (origin == FROM_CURRENT)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == FROM_END)
        base = static_cast<std::int64_t>(m_size);
    std::int64_t target;
    // A position before the start is refused as well: the position is
    // unsigned and would wrap to a huge value.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        throw IoException("Illegal seek", __FILE__, __LINE__);
    // A target past the end is kept; later reads then return 0. With size 10, seek(-3, FROM_END)
    // gives 7.
    m_position = static_cast<std::size_t>(target);
    return target;
}

void MemoryDevice::truncate()
{
    TAMRIX_FAIL("Illegal operation");
}

} // namespace io
} // namespace tamrix
