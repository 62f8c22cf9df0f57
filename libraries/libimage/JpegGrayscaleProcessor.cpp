/*
 * Decodes one-component JPEGs straight into an IndexedImage over the identity colour map, one row
 * at a time. setDecompressParams creates the image and a one-row libjpeg buffer; getFirstScanline
 * points a write cursor at the start of the image. Each getNextScanline copies the row libjpeg
 * just filled and advances the cursor, and getImage hands over the image with its count of rows
 * copied.
 */
#include "libimage/JpegGrayscaleProcessor.h"

#include "libdebug/Assert.h"
#include "libimage/ColorMap.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"

#include <cstring>

namespace tamrix {
namespace image {

JpegGrayscaleProcessor::JpegGrayscaleProcessor(ImageErrorHandler& handler)
    : m_handler(handler), m_imgReturned(false), m_buffer(nullptr), m_curPtr(nullptr), m_endPtr(nullptr), m_width(0),
      m_rows(0)
{
}

JpegGrayscaleProcessor::~JpegGrayscaleProcessor() = default;

bool JpegGrayscaleProcessor::setDecompressParams(jpeg_decompress_struct* cinfo)
{
    TAMRIX_ASSERT(cinfo && cinfo->num_components == 1);
    cinfo->out_color_space = JCS_GRAYSCALE;
    cinfo->dct_method = JDCT_IFAST;
    // An image with a zero dimension fails without a report.
    if (cinfo->image_width == 0 || cinfo->image_height == 0)
        return false;
    const int width = static_cast<int>(cinfo->image_width);
    const int height = static_cast<int>(cinfo->image_height);
    m_img.reset(IndexedImage::create(m_handler, width, height, &ColorMap::getIdColorMap(), false));
    if (!m_img.get())
        return false;
    m_width = width;
    // The row buffer belongs to libjpeg's image pool and is not freed here.
    m_buffer = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                           static_cast<JDIMENSION>(width), 1);
    if (!m_buffer) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
        m_img.reset();
        return false;
    }
    return true;
}

JSAMPARRAY JpegGrayscaleProcessor::getFirstScanline()
{
    TAMRIX_ASSERT(m_img.get() && m_buffer);
    m_curPtr = m_img->getImageData();
    m_endPtr = m_curPtr + static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_img->getHeight());
    return m_buffer;
}

JSAMPARRAY JpegGrayscaleProcessor::getNextScanline(JSAMPARRAY row)
{
    TAMRIX_ASSERT(m_curPtr && m_buffer);
    // Past the image's end the null result stops decode's loop.
    if (m_curPtr >= m_endPtr)
        return nullptr;
    TAMRIX_ASSERT(row == m_buffer);
    // The copied-row count becomes the image's count of correct rows.
    ++m_rows;
    std::memcpy(m_curPtr, row[0], static_cast<std::size_t>(m_width));
    m_curPtr += m_width;
    return m_buffer;
}

IndexedImage* JpegGrayscaleProcessor::getImage()
{
    TAMRIX_ASSERT(!m_imgReturned);
    m_imgReturned = true;
    if (m_img.get())
        m_img->setNrCorrectScanLines(m_rows);
    return m_img.release();
}

} // namespace image
} // namespace tamrix
