// The buffered reader every parser reads from. Given a device open for
// reading; produces bytes, a rewind history and line numbers. Consumed bytes
// stay reachable by rewind() until a refill drops them (at least the last
// rewind-limit bytes are always kept); going back further is RewindFailed.
// Device errors pass through; the end of input is -1 from get() and peek().
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Device.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tamrix {
namespace io {

class InputStream {
public:
    static constexpr std::size_t DEFAULT_REWIND_LIMIT = 128;

    // The buffer size defaults to the device's block size.
    explicit InputStream(const base::SharedPtr<Device>& device);
    InputStream(const base::SharedPtr<Device>& device, std::size_t bufferSize,
                std::size_t rewindLimit = DEFAULT_REWIND_LIMIT);
    // The device is not owned; the caller keeps it alive.
    explicit InputStream(Device& device);
    InputStream(Device& device, std::size_t bufferSize,
                std::size_t rewindLimit = DEFAULT_REWIND_LIMIT);
    ~InputStream();

    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // The next byte (0 to 255), consumed; -1 at the end of input.
    int get()
    {
        if (m_position == m_fill && !underflow())
            return -1;
        ++m_logicalPosition;
        return m_buffer[m_position++];
    }

    // The next byte without consuming it; -1 at the end of input.
    int peek()
    {
        if (m_position == m_fill && !underflow())
            return -1;
        return m_buffer[m_position];
    }

    // Copies what is buffered, refilling at most once; 0 means the end of
    // input, a short count does not.
    std::size_t read(void* buffer, std::size_t size);

    // Refills the buffer; only when every buffered byte is consumed. True
    // when the device delivered something.
    bool underflow();

    // Bytes consumed since construction or reset().
    std::int64_t tell() const { return m_logicalPosition; }
    // Goes back to an earlier logical position.
    void rewind(std::int64_t position);
    unsigned int line() const;

    std::size_t unread() const { return m_fill - m_position; }
    std::size_t unflushed() const { return m_position; }
    std::size_t bufferSize() const { return m_bufferSize; }
    std::size_t rewindLimit() const { return m_rewindLimit; }

    // Drops the buffer, unread bytes included; for a caller that has
    // repositioned the device itself.
    void reset(std::int64_t logicalPosition, unsigned int line);

private:
    void init();

    base::SharedPtr<Device> m_device;
    std::size_t m_bufferSize;
    std::size_t m_rewindLimit;
    // Not cleared when made: only bytes the device has delivered are ever
    // read, so an idle stream leaves its pages untouched.
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_fill;
    std::size_t m_position;
    std::int64_t m_logicalPosition;
    unsigned int m_line;
};

} // namespace io
} // namespace tamrix
