// A content buffer: the bytes every converter reads, with their MIME type.
// The content can be had whole and contiguous in memory (buffer(),
// bufferSize()) or as a device that yields the same bytes from the start
// (device()). All byte storage of a buffer is taken from the scan's memory
// manager, which outlives the buffer; a manager that answers null makes the
// operation throw std::bad_alloc. A buffer belongs to one scan on one
// thread and is not locked.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace io {
class Device;
} // namespace io
namespace sdkbase {
class MemoryManager;
} // namespace sdkbase

namespace converter {

class IoBuffer : public base::Virtual {
public:
    explicit IoBuffer(sdkbase::MemoryManager& memoryManager);
    ~IoBuffer() override;
    IoBuffer(const IoBuffer&) = delete;
    IoBuffer& operator=(const IoBuffer&) = delete;

    sdkbase::MemoryManager& memoryManager() const { return m_memoryManager; }
    // Empty until set, "text/plain" for instance.
    const std::string& contentType() const { return m_contentType; }
    void setContentType(const std::string& contentType);

    virtual unsigned char* buffer() = 0;
    virtual const unsigned char* buffer() const = 0;
    virtual std::uint64_t bufferSize() const = 0;
    // Positioned at the first byte.
    virtual base::SharedPtr<io::Device> device() const = 0;

private:
    sdkbase::MemoryManager& m_memoryManager;
    std::string m_contentType;
};

} // namespace converter
} // namespace tamrix
