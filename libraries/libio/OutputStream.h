// The buffered writer over a device open for writing, through which values
// and output shims are printed with operator<<. Small writes only copy into
// the buffer; the device is written when the buffer is full or on flush().
// Device errors pass out of every operation with the waiting bytes kept; a
// device that takes no byte of a non-empty write is an IoException. The
// destructor makes one last write of the waiting bytes and drops its
// failure, and never flushes the device: callers that need their data on
// the device call flush().
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tamrix {
namespace base {
class Regex;
}

namespace io {

class OutputStream {
public:
    // The buffer size defaults to the device's block size.
    explicit OutputStream(const base::SharedPtr<Device>& device);
    OutputStream(const base::SharedPtr<Device>& device, std::size_t bufferSize);
    // The device is not owned; the caller keeps it alive.
    explicit OutputStream(Device& device);
    OutputStream(Device& device, std::size_t bufferSize);
    ~OutputStream();

    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // Copies as much as the buffer takes (writing the device first when it is
    // full) and returns that count; callers loop.
    std::size_t write(const void* buffer, std::size_t bufferSize);
    // One device write of the waiting bytes; what the device did not take
    // stays waiting at the front of the buffer.
    void overflow();
    // Writes every waiting byte, then flushes the device.
    void flush();

    // Bytes written through the stream since construction or reset(), waiting
    // ones included.
    std::int64_t tell() const { return m_logicalPosition; }
    std::size_t bufferSize() const { return m_bufferSize; }
    // Drops the waiting bytes; for a caller that has repositioned the device
    // itself.
    void reset(std::int64_t logicalPosition);

private:
    void init();

    base::SharedPtr<Device> m_device;
    std::size_t m_bufferSize;
    // Not cleared when made: only the bytes written into it are ever sent.
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_position;
    std::int64_t m_logicalPosition;
};

OutputStream& operator<<(OutputStream& stream, const std::string& text);
OutputStream& operator<<(OutputStream& stream, const char* text);
OutputStream& operator<<(OutputStream& stream, char c);
// "true" or "false".
OutputStream& operator<<(OutputStream& stream, bool value);
// Decimal numbers.
OutputStream& operator<<(OutputStream& stream, int value);
OutputStream& operator<<(OutputStream& stream, long value);
OutputStream& operator<<(OutputStream& stream, unsigned int value);
OutputStream& operator<<(OutputStream& stream, unsigned long value);
// Fixed notation with six decimals.
OutputStream& operator<<(OutputStream& stream, double value);
// The C library's "%p" text.
OutputStream& operator<<(OutputStream& stream, const void* pointer);
// The pattern text.
OutputStream& operator<<(OutputStream& stream, const base::Regex& regex);

} // namespace io
} // namespace tamrix
