// A read-only window (offset and size) of a seekable device, shown as a
// seekable device of its own; reads stop at the window's end. The inner
// device's position is moved at construction and by seek only, so the
// window needs the inner device to itself while it is read. A seek outside
// the window throws io::IoException "seek: illegal seek"; write and
// truncate throw "not supported". Inner failures pass unchanged.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/SeekableDevice.h"

#include <cstdint>

namespace tamrix {
namespace io {

class ClippingDevice : public SeekableDevice {
public:
    // Seeks the inner device to the offset; the window is not checked
    // against the inner device's size.
    ClippingDevice(base::SharedPtr<SeekableDevice> device, std::int64_t offset, std::int64_t size);
    // Holds the device without owning it.
    ClippingDevice(SeekableDevice& device, std::int64_t offset, std::int64_t size);
    ~ClippingDevice() override;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    std::size_t blockSize() const override;
    std::int64_t tell() const override;
    std::int64_t seek(std::int64_t offset, SeekReference origin) override;
    void truncate() override;

    std::int64_t offset() const { return m_offset; }
    std::int64_t size() const { return m_size; }

private:
    base::SharedPtr<SeekableDevice> m_device;
    std::int64_t m_offset;
    std::int64_t m_size;
    std::int64_t m_pos;
};

} // namespace io
} // namespace tamrix
