// Content that a converter builds in memory: written with push, append,
// resize and the like, then frozen by finish() (or assign), after which
// readers use buffer()/bufferSize() or device(), a view of the bytes (not a
// copy) that every call rewinds and shares. The storage grows by doubling,
// from at least MIN_CAPACITY bytes, through the scan's memory manager; an
// exhausted manager throws std::bad_alloc and the buffer keeps its bytes.
// Writing to a frozen buffer is the assertion failure "m_device.empty()".
// Two readers of one buffer must not read its device at the same time.
#pragma once

#include "libconverter/IoBuffer.h"

#include <cstddef>

namespace tamrix {
namespace io {
class MemoryDevice;
} // namespace io

namespace converter {

class MemoryIoBuffer : public IoBuffer {
public:
    static constexpr std::uint64_t MIN_CAPACITY = 32;

    explicit MemoryIoBuffer(sdkbase::MemoryManager& memoryManager);
    ~MemoryIoBuffer() override;

    void reserve(std::uint64_t capacity);
    // Bytes beyond the old size are not initialised.
    void resize(std::uint64_t size);
    void push(unsigned char byte);
    // The bytes may lie in this buffer.
    void append(const void* bytes, std::uint64_t count);
    // Replaces the content and freezes it.
    void assign(const void* bytes, std::uint64_t count);
    // Gives the unused capacity back.
    void trim();
    void finish();

    unsigned char* buffer() override { return m_data; }
    const unsigned char* buffer() const override { return m_data; }
    std::uint64_t bufferSize() const override { return m_size; }
    std::uint64_t capacity() const { return m_capacity; }
    // Freezes the buffer first when it is not.
    base::SharedPtr<io::Device> device() const override;

private:
    void requireWritable() const;
    // Makes the frozen view; const so that device() can freeze.
    void freeze() const;

    unsigned char* m_data;
    std::uint64_t m_size;
    std::uint64_t m_capacity;
    mutable base::SharedPtr<io::MemoryDevice> m_device;
};

} // namespace converter
} // namespace tamrix
