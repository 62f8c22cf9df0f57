/*
 * Each constructor hands the device a fresh vector, either empty or a copy of the given bytes, so
 * no two buffers share content.
 */
#include "libio/Buffer.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace io {

namespace {

// Asserting here, inside the initialiser list, makes an empty buffer without OPEN_WRITE fail
// before its base is built; the mode is passed on unchanged.
const OpenMode& writable(const OpenMode& mode)
{
    TAMRIX_ASSERT(mode & OPEN_WRITE);
    return mode;
}

} // namespace

Buffer::Buffer(const OpenMode& mode)
    : VectorDevice(base::make_shared<std::vector<unsigned char>>(), writable(mode))
{
}

Buffer::Buffer(const std::string& text, const OpenMode& mode)
    : Buffer(text.data(), text.size(), mode)
{
}

// Copies size bytes from data; a size of 0 gives an empty vector.
Buffer::Buffer(const void* data, std::size_t size, const OpenMode& mode)
    : VectorDevice(base::make_shared<std::vector<unsigned char>>(
                       static_cast<const unsigned char*>(data),
                       static_cast<const unsigned char*>(data) + size),
                   mode)
{
}

Buffer::~Buffer() = default;

} // namespace io
} // namespace tamrix
