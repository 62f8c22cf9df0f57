/*
 * Hands the LZW decoder the rows of a non-interlaced frame, one image width apart, and counts each
 * row filled.
 */
#include "libimage/GifNonIntProcessor.h"

#include "libdebug/Assert.h"

#include <cstddef>

namespace tamrix {
namespace image {

GifNonIntProcessor::GifNonIntProcessor(unsigned char* imageData, int width, int height)
    : m_imageData(imageData), m_imageWidth(width), m_curPtr(imageData),
      m_imageDataLim(imageData + static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), m_count(0)
{
    TAMRIX_ASSERT(m_imageData && m_imageWidth && m_imageDataLim > m_imageData);
}

unsigned char* GifNonIntProcessor::getFirstScanline()
{
    TAMRIX_ASSERT(m_curPtr == m_imageData);
    return m_curPtr;
}

unsigned char* GifNonIntProcessor::getNextScanline(unsigned char*)
{
    ++m_count;
    // When no whole row is left after the current one, that row was the last, so null ends the
    // frame. m_count still counts it as a finished row.
    if (m_imageDataLim - m_curPtr <= m_imageWidth) {
        m_curPtr = m_imageDataLim;
        return nullptr;
    }
    m_curPtr += m_imageWidth;
    return m_curPtr;
}

} // namespace image
} // namespace tamrix
