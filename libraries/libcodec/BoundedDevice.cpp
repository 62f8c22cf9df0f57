/*
 * Wraps a device and caps how many more bytes read and write may pass through. Each budget counts
 * down by what the inner device actually moved. Both constructors end in the shared one, and flush
 * and blockSize pass straight through.
 */
#include "libcodec/BoundedDevice.h"

#include "libio/IoException.h"

#include <algorithm>

namespace tamrix {
namespace io {

BoundedDevice::BoundedDevice(base::SharedPtr<Device> device, std::size_t readBudget, std::size_t writeBudget)
    : Device(device->openMode()), m_device(device), m_readBudget(readBudget), m_writeBudget(writeBudget)
{
}

BoundedDevice::BoundedDevice(Device& device, std::size_t readBudget, std::size_t writeBudget)
    : BoundedDevice(base::fake_shared(device), readBudget, writeBudget)
{
}

BoundedDevice::~BoundedDevice() = default;

std::size_t BoundedDevice::read(void* buffer, std::size_t size)
{
    // An exhausted read budget reports end of data without touching the inner device.
    if (m_readBudget == 0)
        return 0;
    const std::size_t n = m_device->read(buffer, std::min(size, m_readBudget));
    // INF never counts down, so an unlimited budget stays unlimited; a budget of 5 asked for 8
    // bytes reads at most 5 and then stands at 5 minus what arrived.
    if (m_readBudget != INF)
        m_readBudget -= n;
    return n;
}

std::size_t BoundedDevice::write(const void* data, std::size_t size)
{
    if (m_writeBudget == 0)
        throw IoException("write", "boundary exceeded", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    const std::size_t n = m_device->write(data, std::min(size, m_writeBudget));
    if (m_writeBudget != INF)
        m_writeBudget -= n;
    return n;
}

void BoundedDevice::flush()
{
    m_device->flush();
}

std::size_t BoundedDevice::blockSize() const
{
    return m_device->blockSize();
}

} // namespace io
} // namespace tamrix
