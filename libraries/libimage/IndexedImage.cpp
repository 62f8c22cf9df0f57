/*
 * Allocates an image's pixels within the size limits and manages whether it owns its colour map.
 * It also tells which rows a decoder actually wrote. init must succeed before the pixels or
 * scanlines are used; done frees everything and runs again on re-init and destruction.
 */
#include "libimage/IndexedImage.h"

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ColorMap.h"
#include "libimage/GifIntProcessor.h"
#include "libimage/ImageReport.h"

namespace tamrix {
namespace image {

IndexedImage* IndexedImage::create(ImageErrorHandler& handler, int width, int height, const ColorMap* colorMap,
                                   bool ownColorMap)
{
    TAMRIX_ASSERT(colorMap && width && height);
    // The holder frees the half-built image when init fails. In that case replaceColorMap is never
    // reached, so the map stays with the caller.
    base::UniquePtr<IndexedImage> image(new IndexedImage);
    if (!image->init(handler, width, height, colorMap, ownColorMap))
        return nullptr;
    return image.release();
}

IndexedImage::IndexedImage()
    : m_width(0), m_height(0), m_colorMap(nullptr), m_correctScanLines(0), m_rowOrder(ROWS_TOP_DOWN)
{
}

IndexedImage::~IndexedImage()
{
    done();
}

bool IndexedImage::init(ImageErrorHandler& handler, int width, int height, const ColorMap* colorMap, bool ownColorMap)
{
    TAMRIX_ASSERT(colorMap && width > 0 && height > 0);
    // Frees any earlier pixels and owned map, so init can be called again on the same image.
    done();
    if (width > MAX_WIDTH || height > MAX_HEIGHT) {
        TAMRIX_IMAGE_REPORT(handler, ERR_TOO_LARGE_DIMENSIONS, TYPE_FATAL);
        return false;
    }
    if (!m_imageData.allocate(static_cast<std::size_t>(width) * static_cast<std::size_t>(height))) {
        TAMRIX_IMAGE_REPORT(handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
        return false;
    }
    m_width = width;
    m_height = height;
    // Ownership is taken only after the pixels exist, which keeps a failed init from holding the
    // map.
    replaceColorMap(colorMap, ownColorMap);
    m_correctScanLines = 0;
    m_rowOrder = ROWS_TOP_DOWN;
    return true;
}

unsigned char* IndexedImage::getScanline(int lineNr)
{
    TAMRIX_ASSERT(lineNr < m_height && !m_imageData.empty());
    return m_imageData.data() + (static_cast<std::size_t>(lineNr) * static_cast<std::size_t>(m_width));
}

bool IndexedImage::isRowDecoded(int lineNr) const
{
    if (lineNr < 0 || lineNr >= m_height)
        return false;
    if (m_rowOrder == ROWS_GIF_INTERLACED)
        return GifIntProcessor::rowsWrittenBefore(lineNr, m_height) < m_correctScanLines;
    return lineNr < m_correctScanLines;
}

void IndexedImage::replaceColorMap(const ColorMap* map, bool own)
{
    // The same map passed again must not be reset, which would delete the map still in use. Only
    // ownership changes.
    if (m_ownedColorMap.get() == map) {
        if (!own)
            m_ownedColorMap.release();
    } else if (own) {
        // A different owned map replaces the old one, which is deleted.
        m_ownedColorMap.reset(map);
    } else {
        m_ownedColorMap.reset();
    }
    m_colorMap = map;
}

void IndexedImage::done()
{
    // m_correctScanLines is left as it stands; init sets it again.
    m_imageData.release();
    m_ownedColorMap.reset();
    m_colorMap = nullptr;
}

} // namespace image
} // namespace tamrix
