/*
 * Adds writing to a memory device. write copies bytes at the position and grows the storage
 * through the subclass's resize() when the end reaches the size. m_writable keeps a mutable
 * pointer to the same block that the base covers, and setBuffer and grow keep the two in step.
 */
#include "libio/WritableMemoryDevice.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"

#include <cstring>

namespace tamrix {
namespace io {

WritableMemoryDevice::WritableMemoryDevice(const OpenMode& mode)
    : MemoryDevice(mode), m_writable(nullptr)
{
}

WritableMemoryDevice::WritableMemoryDevice(void* data, std::size_t size, const OpenMode& mode)
    : MemoryDevice(mode), m_writable(nullptr)
{
    setBuffer(data, size);
}

WritableMemoryDevice::~WritableMemoryDevice() = default;

void WritableMemoryDevice::setBuffer(void* buffer, std::size_t size)
{
    MemoryDevice::setBuffer(buffer, size);
    // The base keeps the read view; m_writable holds the same address for writes.
    m_writable = static_cast<unsigned char*>(buffer);
}

void WritableMemoryDevice::grow(std::size_t size)
{
    void* storage;
    try {
        // Any exception from resize() becomes an IoException. cover() and m_writable run only
        // after a successful resize, so a failed resize leaves the device's view unchanged.
        storage = resize(size);
    } catch (...) {
        throw IoException("Memory exhausted", __FILE__, __LINE__);
    }
    cover(storage, size);
    m_writable = static_cast<unsigned char*>(storage);
}

std::size_t WritableMemoryDevice::write(const void* buffer, std::size_t bufferSize)
{
    TAMRIX_ASSERT(openMode() & OPEN_WRITE);
    if (bufferSize == 0)
        return 0;
    TAMRIX_ASSERT(bufferSize == 0 || buffer != 0);
    // In append mode every write starts at the current end, whatever the position was.
    if (openMode() & OPEN_APPEND)
        setPosition(size());
    std::size_t end;
    // An end that would wrap size_t cannot be stored, so it is reported as exhausted memory.
    if (__builtin_add_overflow(position(), bufferSize, &end))
        throw IoException("Memory exhausted", __FILE__, __LINE__);
    // For example, position 10, 5 bytes and size 12 give end 15, which passes 12, so the storage
    // grows to 15 before the copy. An end equal to the size also calls grow with the same size.
    if (end >= size())
        grow(end);
    std::memcpy(m_writable + position(), buffer, bufferSize);
    // The position ends just after the bytes written.
    setPosition(end);
    return bufferSize;
}

std::size_t WritableMemoryDevice::blockSize() const
{
    return 256;
}

void WritableMemoryDevice::truncate()
{
    TAMRIX_ASSERT(openMode() & OPEN_WRITE);
    // Resizing to the position drops everything after it. A position past the end instead extends
    // the storage with zero bytes.
    grow(position());
}

} // namespace io
} // namespace tamrix
