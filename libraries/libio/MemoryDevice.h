// A read-only, seekable view of a memory block that belongs to the caller
// (nothing is copied; the caller keeps the block or string alive). Reading
// past the end reports end of data; writing is an assertion failure; a seek
// before the start or one that overflows is an IoException "Illegal seek".
#pragma once

#include "libio/SeekableDevice.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace io {

// What data() of an empty memory device answers; never written.
extern unsigned char EMPTY_BUFFER[1];

class MemoryDevice : public SeekableDevice {
public:
    explicit MemoryDevice(const OpenMode& mode);
    // Mode OPEN_READ | OPEN_SEEK.
    MemoryDevice(const void* data, std::size_t size);
    explicit MemoryDevice(const std::string& text);
    // A view of a temporary would dangle.
    explicit MemoryDevice(std::string&& text) = delete;
    ~MemoryDevice() override;

    // Covers a new block; the position is unchanged.
    void setBuffer(const void* data, std::size_t size);

    const void* data() const { return m_data ? m_data : EMPTY_BUFFER; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t position() const { return m_position; }
    void setPosition(std::size_t position) { m_position = position; }

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    // The size clamped to 16..256.
    std::size_t blockSize() const override;
    std::int64_t tell() const override;
    std::int64_t seek(std::int64_t offset, SeekReference origin) override;
    void truncate() override;

protected:
    // For writable subclasses: replaces the block and its size.
    void cover(const void* data, std::size_t size)
    {
        m_data = static_cast<const unsigned char*>(data);
        m_size = size;
    }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_position;
};

} // namespace io
} // namespace tamrix
