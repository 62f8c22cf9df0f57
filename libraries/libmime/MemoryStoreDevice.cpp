/*
 * Keeps only a position over the shared vector and reads the vector's current size on every call,
 * so nothing is cached between calls. Permission checks use the open mode passed to the base
 * device.
 */
#include "libmime/MemoryStoreDevice.h"

#include "libio/IoException.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace mime {

MemoryStoreDevice::MemoryStoreDevice(base::SharedPtr<std::vector<unsigned char>> bytes,
                                     const io::OpenMode& mode)
    : io::SeekableDevice(mode), m_bytes(bytes), m_position(0)
{
}

MemoryStoreDevice::~MemoryStoreDevice() = default;

std::size_t MemoryStoreDevice::read(void* buffer, std::size_t size)
{
    if (!(openMode() & io::OPEN_READ))
        throw io::IoException("read", "not open", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    const std::vector<unsigned char>& bytes = *m_bytes;
    // A position past the end reads as end of data rather than an error. Such a position can come
    // from a seek or from another device truncating the vector.
    if (m_position >= bytes.size() || size == 0)
        return 0;
    const std::size_t n = std::min(size, bytes.size() - m_position);
    std::memcpy(buffer, bytes.data() + m_position, n);
    m_position += n;
    return n;
}

std::size_t MemoryStoreDevice::write(const void* data, std::size_t size)
{
    if (!(openMode() & io::OPEN_WRITE))
        throw io::IoException("write", "not open", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    std::vector<unsigned char>& bytes = *m_bytes;
    // Append mode moves to the end before every write, even a zero-length one, so tell()
    // afterwards reports the end.
    if (openMode() & io::OPEN_APPEND)
        m_position = bytes.size();
    if (size == 0)
        return 0;
    // Writing past the end grows the vector, and resize zero-fills any gap. For example, with size
    // 4, position 10 and a 2-byte write, the size becomes 12 and bytes 4 to 9 are zero.
    if (bytes.size() < m_position + size)
        bytes.resize(m_position + size);
    std::memcpy(bytes.data() + m_position, data, size);
    m_position += size;
    return size;
}

void MemoryStoreDevice::flush()
{
}

std::size_t MemoryStoreDevice::blockSize() const
{
    return BLOCK_SIZE;
}

std::int64_t MemoryStoreDevice::tell() const
{
    return static_cast<std::int64_t>(m_position);
}

std::int64_t MemoryStoreDevice::seek(std::int64_t offset, io::SeekReference origin)
{
    // A reference that is neither FROM_CURRENT nor FROM_END counts from byte 0.
    std::int64_t base = 0;
    if (origin == io::FROM_CURRENT)
        base = static_cast<std::int64_t>(m_position);
    else if (origin == io::FROM_END)
        base = static_cast<std::int64_t>(m_bytes->size());
    const std::int64_t target = base + offset;
    // Only negative targets fail; a position past the end is accepted and handled by read and
    // write.
    if (target < 0)
        throw io::IoException("seek", "illegal seek", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    m_position = static_cast<std::size_t>(target);
    return target;
}

void MemoryStoreDevice::truncate()
{
    if (!(openMode() & io::OPEN_WRITE))
        throw io::IoException("truncate", "not open", io::IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    // Cuts at the current position; a position at or past the end leaves the vector unchanged.
    if (m_position < m_bytes->size())
        m_bytes->resize(m_position);
}

} // namespace mime
} // namespace tamrix
