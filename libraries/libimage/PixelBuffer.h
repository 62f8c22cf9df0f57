// The zero-filled pixel block of an image. Taken from calloc so that a
// large image is backed by fresh zero pages instead of being cleared byte
// by byte: a page of a maximal image that is never written costs nothing.
#pragma once

#include "libbase/UniquePtr.h"

#include <cstddef>

namespace tamrix {
namespace image {

class PixelBuffer {
public:
    PixelBuffer() : m_size(0) {}

    // False, with the old block kept, when there is no memory.
    bool allocate(std::size_t size);
    void release();

    unsigned char* data() const { return m_pixels.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    base::UniquePtr<unsigned char> m_pixels;
    std::size_t m_size;
};

} // namespace image
} // namespace tamrix
