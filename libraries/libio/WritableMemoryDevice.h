// A memory device that can be written: writes past the end grow the storage
// through resize() (new bytes zero), OPEN_APPEND writes at the end, truncate
// cuts at the position. A storage that cannot grow is an IoException
// "Memory exhausted" and leaves the content as it was.
#pragma once

#include "libio/MemoryDevice.h"

namespace tamrix {
namespace io {

class WritableMemoryDevice : public MemoryDevice {
public:
    explicit WritableMemoryDevice(const OpenMode& mode);
    WritableMemoryDevice(void* data, std::size_t size, const OpenMode& mode);
    ~WritableMemoryDevice() override;

    // Covers a new block; the position is unchanged.
    void setBuffer(void* data, std::size_t size);

    using MemoryDevice::data;
    void* data() { return m_writable ? m_writable : EMPTY_BUFFER; }

    std::size_t write(const void* data, std::size_t size) override;
    std::size_t blockSize() const override;
    void truncate() override;

    // Makes the storage exactly size bytes long (new bytes zero) and returns
    // its start, which may have moved.
    virtual void* resize(std::size_t size) = 0;

private:
    // resize() turned into the device's failure.
    void grow(std::size_t size);

    unsigned char* m_writable;
};

} // namespace io
} // namespace tamrix
