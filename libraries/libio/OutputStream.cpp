/*
 * Buffers bytes in a heap array of m_bufferSize bytes and hands them to the device in overflow(),
 * one device write at a time. m_position counts the bytes waiting at the front of the buffer;
 * m_logicalPosition counts every byte accepted since construction or reset(). write() empties a
 * full buffer before copying, flush() calls overflow() until nothing waits, and the destructor
 * tries once more. Each operator<< turns its value into text or an output shim, so all output
 * passes through the same buffer.
 */
#include "libio/OutputStream.h"

#include "libbase/Regex.h"
#include "libdebug/Assert.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"

#include <algorithm>
#include <cstring>

namespace tamrix {
namespace io {

// The buffer size is read from the device before init() checks it, so a device with block size 0
// fails the assertion there.
OutputStream::OutputStream(const base::SharedPtr<Device>& device)
    : OutputStream(device, device->blockSize())
{
}

OutputStream::OutputStream(const base::SharedPtr<Device>& device, std::size_t bufferSize)
    : m_device(device), m_bufferSize(bufferSize), m_position(0), m_logicalPosition(0)
{
    init();
}

// fake_shared lets the shared-pointer constructors serve a device that the stream does not own.
OutputStream::OutputStream(Device& device) : OutputStream(base::fake_shared(device))
{
}

OutputStream::OutputStream(Device& device, std::size_t bufferSize)
    : OutputStream(base::fake_shared(device), bufferSize)
{
}

void OutputStream::init()
{
    TAMRIX_ASSERT(m_device->openMode() & OPEN_WRITE);
    TAMRIX_ASSERT(m_bufferSize > 0);
    m_buffer.reset(new unsigned char[m_bufferSize]);
}

OutputStream::~OutputStream()
{
    if (m_position != 0) {
        try {
            overflow();
        } catch (...) {
        }
    }
}

std::size_t OutputStream::write(const void* buffer, std::size_t bufferSize)
{
    // Returning before the full-buffer check keeps an empty write from forcing a device write.
    if (bufferSize == 0)
        return 0;
    TAMRIX_ASSERT(bufferSize == 0 || buffer != 0);
    if (m_position == m_bufferSize)
        overflow();
    // Example: with an 8-byte buffer, 6 bytes waiting and 5 to write, n is 2, the buffer fills and
    // 2 is returned; the caller's next call empties the buffer first.
    const std::size_t n = std::min(bufferSize, m_bufferSize - m_position);
    std::memcpy(m_buffer.get() + m_position, buffer, n);
    m_position += n;
    m_logicalPosition += static_cast<std::int64_t>(n);
    return n;
}

void OutputStream::overflow()
{
    TAMRIX_ASSERT(m_position != 0);
    const std::size_t n = m_device->write(m_buffer.get(), m_position);
    // A device that takes nothing and reports no error would make every
    // caller that loops until its bytes are written loop forever.
    if (n == 0)
        throw IoException("write", "device accepted no data", IO_ERROR_UNKNOWN, __FILE__, __LINE__);
    TAMRIX_ASSERT(n <= m_position);
    // memmove rather than memcpy, because the rest and its new place may overlap: with 8 bytes
    // waiting and 3 taken, bytes 3 to 7 move to 0 to 4 and 5 stay waiting.
    std::memmove(m_buffer.get(), m_buffer.get() + n, m_position - n);
    m_position -= n;
}

void OutputStream::flush()
{
    // The loop ends because each overflow() either removes at least one byte or throws.
    while (m_position != 0)
        overflow();
    m_device->flush();
}

void OutputStream::reset(std::int64_t logicalPosition)
{
    // Waiting bytes are discarded, never written.
    m_position = 0;
    m_logicalPosition = logicalPosition;
}

OutputStream& operator<<(OutputStream& stream, const std::string& text)
{
    return stream << output_shims::bytes(text.data(), text.size());
}

OutputStream& operator<<(OutputStream& stream, const char* text)
{
    return stream << output_shims::bytes(text, std::strlen(text));
}

OutputStream& operator<<(OutputStream& stream, char c)
{
    return stream << output_shims::ch(c);
}

OutputStream& operator<<(OutputStream& stream, bool value)
{
    // Goes through the const char* overload.
    return stream << (value ? "true" : "false");
}

OutputStream& operator<<(OutputStream& stream, int value)
{
    return stream << output_shims::integer(value, 10, 0);
}

OutputStream& operator<<(OutputStream& stream, long value)
{
    return stream << output_shims::integer(value, 10, 0);
}

OutputStream& operator<<(OutputStream& stream, unsigned int value)
{
    return stream << output_shims::unsigned_int(value, 10, 0);
}

OutputStream& operator<<(OutputStream& stream, unsigned long value)
{
    return stream << output_shims::unsigned_int(value, 10, 0);
}

OutputStream& operator<<(OutputStream& stream, double value)
{
    return stream << output_shims::real(value, 6, 0);
}

OutputStream& operator<<(OutputStream& stream, const void* pointer)
{
    return stream << output_shims::pointer(pointer);
}

OutputStream& operator<<(OutputStream& stream, const base::Regex& regex)
{
    return stream << regex.pattern();
}

} // namespace io
} // namespace tamrix
