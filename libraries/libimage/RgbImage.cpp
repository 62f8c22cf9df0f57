/*
 * Owns a three-bytes-per-pixel image in a PixelBuffer. create builds and inits it, returning null
 * after a report. clone copies the pixels and the count of correct rows, and getScanline addresses
 * one row.
 */
#include "libimage/RgbImage.h"

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ImageReport.h"

#include <cstring>

namespace tamrix {
namespace image {

RgbImage* RgbImage::create(ImageErrorHandler& handler, int width, int height)
{
    TAMRIX_ASSERT(width && height);
    base::UniquePtr<RgbImage> image(new RgbImage);
    if (!image->init(handler, width, height))
        return nullptr;
    return image.release();
}

RgbImage::RgbImage() : m_width(0), m_height(0), m_correctScanLines(0) {}

RgbImage::~RgbImage()
{
    done();
}

bool RgbImage::init(ImageErrorHandler& handler, int width, int height)
{
    TAMRIX_ASSERT(width > 0 && height > 0);
    // Drops any old block first, so a failed init leaves none.
    done();
    if (width > MAX_WIDTH || height > MAX_HEIGHT) {
        TAMRIX_IMAGE_REPORT(handler, ERR_TOO_LARGE_DIMENSIONS, TYPE_FATAL);
        return false;
    }
    // The product is computed in size_t, not int: 1000 by 1000 gives 3,000,000 bytes.
    if (!m_imageData.allocate(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3)) {
        TAMRIX_IMAGE_REPORT(handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
        return false;
    }
    // The dimensions change only once the block exists.
    m_width = width;
    m_height = height;
    m_correctScanLines = 0;
    return true;
}

RgbImage* RgbImage::clone(ImageErrorHandler& handler) const
{
    base::UniquePtr<RgbImage> copy(create(handler, m_width, m_height));
    if (!copy.get())
        return nullptr;
    std::memcpy(copy->m_imageData.data(), m_imageData.data(), m_imageData.size());
    copy->m_correctScanLines = m_correctScanLines;
    return copy.release();
}

unsigned char* RgbImage::getScanline(int lineNr)
{
    TAMRIX_ASSERT(lineNr < m_height);
    TAMRIX_ASSERT(!m_imageData.empty());
    return m_imageData.data() + (static_cast<std::size_t>(lineNr) * static_cast<std::size_t>(m_width) * 3);
}

void RgbImage::done()
{
    m_imageData.release();
}

} // namespace image
} // namespace tamrix
