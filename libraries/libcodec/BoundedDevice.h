// A device over another device with a read budget and a write budget.
// Reading past the read budget reports the end of data; a write is cut to
// what is left of the write budget, and one with no budget left throws
// io::IoException "write: boundary exceeded". INF means unlimited.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Device.h"

#include <cstddef>
#include <limits>

namespace tamrix {
namespace io {

class BoundedDevice : public Device {
public:
    static constexpr std::size_t INF = std::numeric_limits<std::size_t>::max();

    BoundedDevice(base::SharedPtr<Device> device, std::size_t readBudget, std::size_t writeBudget);
    // Holds the device without owning it.
    BoundedDevice(Device& device, std::size_t readBudget, std::size_t writeBudget);
    ~BoundedDevice() override;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    std::size_t blockSize() const override;

private:
    base::SharedPtr<Device> m_device;
    std::size_t m_readBudget;
    std::size_t m_writeBudget;
};

} // namespace io
} // namespace tamrix
