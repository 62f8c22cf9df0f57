/*
 * Fills a byte vector from a device up to a fixed maximum, growing it one READ_STEP at a time, and
 * can swap in an outside vector of at most that size.
 */
#include "libconverter/DeviceBuffer.h"

#include "libdebug/Assert.h"
#include "libio/Device.h"

#include <algorithm>

namespace tamrix {
namespace converter {

DeviceBuffer::DeviceBuffer(std::uint64_t maxsize) : m_maxsize(maxsize) {}

std::uint64_t DeviceBuffer::read(io::Device& device)
{
    m_bytes.clear();
    std::uint64_t total = 0;
    while (total < m_maxsize) {
        // For example, with maxsize 10000 and full reads the targets are 4096, 8192 and 10000, so
        // the last read asks for only 1808 bytes and nothing past maxsize is read.
        const std::uint64_t target = std::min(total + READ_STEP, m_maxsize);
        m_bytes.resize(static_cast<std::size_t>(target));
        const std::size_t got = device.read(m_bytes.data() + total, static_cast<std::size_t>(target - total));
        if (got == 0)
            break;
        total += got;
    }
    // Trims the vector to the bytes actually received when the last read came back short.
    m_bytes.resize(static_cast<std::size_t>(total));
    return total;
}

void DeviceBuffer::swapBuffer(std::vector<unsigned char>& buffer)
{
    TAMRIX_ASSERT(buffer.size() <= maxsize());
    m_bytes.swap(buffer);
}

} // namespace converter
} // namespace tamrix
