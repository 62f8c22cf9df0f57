/*
 * Keeps an image's pixel bytes in one zero-filled calloc block, which the holder's destructor
 * frees with free; allocate replaces the old block only after calloc succeeds.
 */
#include "libimage/PixelBuffer.h"

#include <cstdlib>

namespace tamrix {
namespace image {

namespace {

struct FreePixels {
    void operator()(unsigned char* pixels) const { std::free(pixels); }
};

} // namespace

bool PixelBuffer::allocate(std::size_t size)
{
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(size, 1));
    if (!pixels)
        return false;
    m_pixels = base::UniquePtr<unsigned char>(pixels, base::make_destructor(pixels, FreePixels()));
    m_size = size;
    return true;
}

void PixelBuffer::release()
{
    m_pixels.reset();
    m_size = 0;
}

} // namespace image
} // namespace tamrix
