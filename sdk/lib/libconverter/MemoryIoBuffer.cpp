/*
 * Growable byte store through the scan's memory manager: every write goes through reserve, which
 * refuses once a device view exists, and finish, assign or device freeze the bytes behind a shared
 * MemoryDevice.
 */
#include "libconverter/MemoryIoBuffer.h"

#include "libdebug/Assert.h"
#include "libio/MemoryDevice.h"
#include "libsdkbase/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace tamrix {
namespace converter {

MemoryIoBuffer::MemoryIoBuffer(sdkbase::MemoryManager& memoryManager)
    : IoBuffer(memoryManager), m_data(nullptr), m_size(0), m_capacity(0)
{
    // Allocates MIN_CAPACITY bytes at once, so a new buffer has storage; a refusing manager makes
    // the constructor throw.
    reserve(MIN_CAPACITY);
}

MemoryIoBuffer::~MemoryIoBuffer()
{
    // The device views the bytes; it goes first.
    m_device = base::SharedPtr<io::MemoryDevice>();
    memoryManager().release(m_data);
}

void MemoryIoBuffer::requireWritable() const
{
    if (!m_device.empty())
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed", "m_device.empty()");
}

void MemoryIoBuffer::reserve(std::uint64_t capacity)
{
    requireWritable();
    if (m_capacity >= capacity)
        return;
    // Doubling is skipped when it would overflow; e.g. from capacity 32, asking for 33 grows to
    // 64, asking for 100 grows to 100.
    const std::uint64_t doubled =
        m_capacity > std::numeric_limits<std::uint64_t>::max() / 2 ? capacity : m_capacity * 2;
    const std::uint64_t wanted = std::max({capacity, doubled, MIN_CAPACITY});
    // A capacity past size_t cannot be requested; throwing before the reallocation keeps the old
    // bytes.
    if (wanted > std::numeric_limits<std::size_t>::max())
        throw std::bad_alloc();
    void* grown = memoryManager().reallocate(m_data, static_cast<std::size_t>(wanted));
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(grown);
    m_capacity = wanted;
}

void MemoryIoBuffer::resize(std::uint64_t size)
{
    reserve(size);
    m_size = size;
}

void MemoryIoBuffer::push(unsigned char byte)
{
    reserve(m_size + 1);
    m_data[m_size++] = byte;
}

void MemoryIoBuffer::append(const void* bytes, std::uint64_t count)
{
    // Rejects a count that would wrap the 64-bit size, before anything grows.
    if (m_size + count < m_size)
        throw std::bad_alloc();
    // Bytes of this buffer move when it grows: remember where they were.
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    const bool inside = m_data && source >= m_data && source < m_data + m_capacity;
    const std::uint64_t offset = inside ? static_cast<std::uint64_t>(source - m_data) : 0;
    reserve(m_size + count);
    if (inside)
        source = m_data + offset;
    if (count > 0)
        std::memmove(m_data + m_size, source, static_cast<std::size_t>(count));
    m_size += count;
}

void MemoryIoBuffer::assign(const void* bytes, std::uint64_t count)
{
    const unsigned char* source = static_cast<const unsigned char*>(bytes);
    const bool inside = m_data && source >= m_data && source < m_data + m_capacity;
    const std::uint64_t offset = inside ? static_cast<std::uint64_t>(source - m_data) : 0;
    // Grows before copying so the source is still valid; the later resize only sets the size, then
    // finish freezes.
    reserve(count);
    if (inside)
        source = m_data + offset;
    if (count > 0)
        std::memmove(m_data, source, static_cast<std::size_t>(count));
    resize(count);
    finish();
}

void MemoryIoBuffer::trim()
{
    requireWritable();
    void* fitted = memoryManager().reallocate(m_data, static_cast<std::size_t>(m_size));
    if (!fitted)
        throw std::bad_alloc();
    m_data = static_cast<unsigned char*>(fitted);
    m_capacity = m_size;
}

void MemoryIoBuffer::finish()
{
    freeze();
}

void MemoryIoBuffer::freeze() const
{
    // The device views m_data without copying, which is why every writer refuses once it exists.
    m_device = base::make_shared<io::MemoryDevice>(static_cast<const void*>(m_data), static_cast<std::size_t>(m_size));
}

base::SharedPtr<io::Device> MemoryIoBuffer::device() const
{
    if (m_device.empty())
        freeze();
    // Each call rewinds the one shared device, moving the position of any reader still holding it.
    m_device->seek(0, io::FROM_BEGIN);
    return m_device;
}

} // namespace converter
} // namespace tamrix
