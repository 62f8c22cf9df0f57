// The device of a memory store: a position over the store's shared byte
// vector. Every call looks at the vector as it is now, so devices of one
// store may be used one after the other while others write, truncate or
// grow the vector (a reader past the end sees the end of data). Reading
// needs OPEN_READ, writing OPEN_WRITE (else io::IoException "read" or
// "write": "not open"); OPEN_APPEND writes at the end; a seek before byte 0
// is io::IoException "seek: illegal seek".
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/SeekableDevice.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tamrix {
namespace mime {

class MemoryStoreDevice : public io::SeekableDevice {
public:
    static constexpr std::size_t BLOCK_SIZE = 8192;

    MemoryStoreDevice(base::SharedPtr<std::vector<unsigned char>> bytes, const io::OpenMode& mode);
    ~MemoryStoreDevice() override;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    std::size_t blockSize() const override;
    std::int64_t tell() const override;
    std::int64_t seek(std::int64_t offset, io::SeekReference origin) override;
    void truncate() override;

private:
    base::SharedPtr<std::vector<unsigned char>> m_bytes;
    std::size_t m_position;
};

} // namespace mime
} // namespace tamrix
