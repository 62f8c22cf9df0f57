/*
 * Moves bytes between devices, memory and streams. Every write to a device goes through writeAll,
 * which loops over short writes. Reads stop at the first zero count, which marks the end of the
 * source.
 */
#include "libio/Copy.h"

#include "libdebug/Assert.h"
#include "libio/Device.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace io {

namespace {

// A short write just moves on; for example, 10 bytes taken as 4 and then 6 need two calls.
void writeAll(Device& target, const unsigned char* data, std::size_t size)
{
    while (size != 0) {
        const std::size_t n = target.write(data, size);
        // A device that takes nothing and reports no error would make this
        // loop forever.
        if (n == 0)
            throw IoException("write", "device accepted no data", IO_ERROR_UNKNOWN, __FILE__,
                              __LINE__);
        data += n;
        size -= n;
    }
}

} // namespace

// Stops at the first zero read, so it can return less than bufferSize; a bufferSize of 0 returns 0
// without reading.
std::size_t copy(Device& source, void* buffer, std::size_t bufferSize)
{
    TAMRIX_ASSERT(buffer != 0 || bufferSize == 0);
    unsigned char* p = static_cast<unsigned char*>(buffer);
    std::size_t total = 0;
    while (total < bufferSize) {
        const std::size_t n = source.read(p + total, bufferSize - total);
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

std::size_t copy(const void* buffer, std::size_t bufferSize, Device& target)
{
    TAMRIX_ASSERT(buffer != 0 || bufferSize == 0);
    writeAll(target, static_cast<const unsigned char*>(buffer), bufferSize);
    return bufferSize;
}

// The caller's buffer is reused for each read, and each chunk is written in full before the next
// read.
std::uint64_t copy(Device& source, Device& target, void* buffer, std::size_t bufferSize)
{
    TAMRIX_ASSERT(buffer != 0);
    TAMRIX_ASSERT(bufferSize != 0);
    unsigned char* p = static_cast<unsigned char*>(buffer);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t n = source.read(p, bufferSize);
        if (n == 0)
            return total;
        writeAll(target, p, n);
        total += n;
    }
}

std::uint64_t copy(Device& source, Device& target)
{
    // The buffer takes the larger block size; for example, 4096 and 65536 give 65536.
    std::vector<unsigned char> buffer(std::max(source.blockSize(), target.blockSize()));
    return copy(source, target, buffer.data(), buffer.size());
}

std::uint64_t copy(InputStream& source, OutputStream& target)
{
    std::uint64_t total = 0;
    // get returns a negative value at the end; each byte is written on its own and counted.
    for (int c; (c = source.get()) >= 0; ++total)
        target << static_cast<char>(c);
    return total;
}

} // namespace io
} // namespace tamrix
