/*
 * Turns a gray PNG into an indexed image over the shared identity colour map. setDecompressParams
 * creates the image and sets libpng's transformations, a PngRowWalker hands out the rows, and
 * getImage passes the image on with its count of complete rows.
 */
#include "libimage/PngGrayscaleProcessor.h"

#include "libdebug/Assert.h"
#include "libimage/ColorMap.h"
#include "libimage/ImageInfo.h"
#include "libimage/IndexedImage.h"

namespace tamrix {
namespace image {

PngGrayscaleProcessor::PngGrayscaleProcessor(ImageErrorHandler& handler) : m_handler(handler), m_imgReturned(false) {}

PngGrayscaleProcessor::~PngGrayscaleProcessor() = default;

bool PngGrayscaleProcessor::setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo)
{
    TAMRIX_ASSERT(png && info);
    TAMRIX_ASSERT(imageInfo.isGrayscale);
    const int width = static_cast<int>(imageInfo.width);
    const int height = static_cast<int>(imageInfo.height);
    if (width == 0 || height == 0)
        return false;
    m_img.reset(IndexedImage::create(m_handler, width, height, &ColorMap::getIdColorMap(), false));
    if (!m_img.get())
        return false;
    if (imageInfo.bitsPerPixel < 8)
        png_set_packing(png);
    // Over 8 bits means 16-bit samples or an alpha channel: 8-bit gray with alpha is 16 and 16-bit
    // gray with alpha is 32. Both calls leave one 8-bit sample per pixel.
    if (imageInfo.bitsPerPixel > 8) {
        png_set_strip_16(png);
        png_set_strip_alpha(png);
    }
    // This must follow the transformation calls so that rowbytes reflects them, which is one byte
    // per pixel.
    png_read_update_info(png, info);
    const png_size_t rowbytes = png_get_rowbytes(png, info);
    TAMRIX_ASSERT(rowbytes == (png_uint_32) width);
    m_walker.start(m_img->getImageData(), width, height, imageInfo.interlaced);
    return true;
}

unsigned char* PngGrayscaleProcessor::getFirstRow()
{
    return m_img.get() ? m_walker.first() : nullptr;
}

unsigned char* PngGrayscaleProcessor::getNextRow(unsigned char* row)
{
    return m_walker.next(row);
}

IndexedImage* PngGrayscaleProcessor::getImage()
{
    TAMRIX_ASSERT(!m_imgReturned);
    m_imgReturned = true;
    if (m_img.get())
        m_img->setNrCorrectScanLines(m_walker.completedRows());
    return m_img.release();
}

} // namespace image
} // namespace tamrix
