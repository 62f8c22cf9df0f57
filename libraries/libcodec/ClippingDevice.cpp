/*
 * Presents bytes m_offset to m_offset+m_size of a seekable device as a device of its own starting
 * at 0. It tracks its own position m_pos rather than asking the inner device. Only the constructor
 * and seek move the inner position, and read relies on it staying at m_offset+m_pos between calls.
 */
#include "libcodec/ClippingDevice.h"

#include "libdebug/Assert.h"
#include "libio/IoException.h"

namespace tamrix {
namespace io {

ClippingDevice::ClippingDevice(base::SharedPtr<SeekableDevice> device, std::int64_t offset, std::int64_t size)
    : SeekableDevice(device->openMode()), m_device(device), m_offset(offset), m_size(size), m_pos(0)
{
    m_device->seek(m_offset, FROM_BEGIN);
}

ClippingDevice::ClippingDevice(SeekableDevice& device, std::int64_t offset, std::int64_t size)
    : ClippingDevice(base::fake_shared(device), offset, size)
{
}

ClippingDevice::~ClippingDevice() = default;

std::size_t ClippingDevice::read(void* buffer, std::size_t size)
{
    TAMRIX_ASSERT(m_pos <= m_size);
    // Room left in the window: with size 100 and position 90, a read of 64 asks the inner device
    // for only 10, and at position 100 it asks for 0, which reads as end of data.
    const std::uint64_t left = static_cast<std::uint64_t>(m_size - m_pos);
    const std::size_t n = m_device->read(buffer, left < size ? static_cast<std::size_t>(left) : size);
    m_pos += static_cast<std::int64_t>(n);
    return n;
}

std::size_t ClippingDevice::write(const void*, std::size_t)
{
    throw IoException("write", "not supported", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
}

void ClippingDevice::flush()
{
    m_device->flush();
}

std::size_t ClippingDevice::blockSize() const
{
    return m_device->blockSize();
}

std::int64_t ClippingDevice::tell() const
{
    return m_pos;
}

std::int64_t ClippingDevice::seek(std::int64_t offset, SeekReference origin)
{
    // Any origin other than FROM_CURRENT or FROM_END counts from the window's start.
    std::int64_t base = 0;
    if (origin == FROM_CURRENT)
        base = m_pos;
    else if (origin == FROM_END)
        base = m_size;
    // Compared before adding, so no offset can overflow the sum.
    if (offset < -base || offset > m_size - base)
        throw IoException("seek", "illegal seek", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    const std::int64_t target = base + offset;
    // The inner device is moved before m_pos is set, so a failing inner seek leaves m_pos
    // unchanged; with size 100 at position 30, FROM_CURRENT -40 throws above, while +70 lands on
    // 100, the end.
    m_device->seek(m_offset + target, FROM_BEGIN);
    m_pos = target;
    return m_pos;
}

void ClippingDevice::truncate()
{
    throw IoException("truncate", "not supported", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
}

} // namespace io
} // namespace tamrix
