/*
 * Turns a palette PNG into an indexed image. setDecompressParams keeps the libpng records and
 * creates the image with a placeholder map, the PngRowWalker hands libpng the rows, and getImage,
 * called after decoding, puts in the PLTE colours.
 */
#include "libimage/PngIndexedProcessor.h"

#include "libdebug/Assert.h"
#include "libimage/ColorMap.h"
#include "libimage/ImageInfo.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"

namespace tamrix {
namespace image {

PngIndexedProcessor::PngIndexedProcessor(ImageErrorHandler& handler)
    : m_handler(handler), m_png(nullptr), m_info(nullptr), m_imgReturned(false)
{
}

PngIndexedProcessor::~PngIndexedProcessor() = default;

bool PngIndexedProcessor::setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo)
{
    TAMRIX_ASSERT(png && info);
    TAMRIX_ASSERT(!imageInfo.isGrayscale && imageInfo.bitsPerPixel <= 8);
    // Kept for getImage, which reads the palette after the rows.
    m_png = png;
    m_info = info;
    const int width = static_cast<int>(imageInfo.width);
    const int height = static_cast<int>(imageInfo.height);
    if (width == 0 || height == 0)
        return false;
    if (!m_img.get()) {
        // The map stays in its holder until the image exists, then the image owns it through the
        // true argument.
        base::UniquePtr<ColorMap> map(new ColorMap);
        m_img.reset(IndexedImage::create(m_handler, width, height, map.get(), true));
        if (!m_img.get())
            return false;
        map.release();
    }
    // Indexes of 1, 2 and 4 bits are unpacked to a byte each, so rowbytes equals the width.
    if (imageInfo.bitsPerPixel < 8)
        png_set_packing(png);
    png_read_update_info(png, info);
    const png_size_t rowbytes = png_get_rowbytes(png, info);
    TAMRIX_ASSERT(rowbytes == (png_uint_32) width);
    m_walker.start(m_img->getImageData(), width, height, imageInfo.interlaced);
    return true;
}

unsigned char* PngIndexedProcessor::getFirstRow()
{
    return m_img.get() ? m_walker.first() : nullptr;
}

unsigned char* PngIndexedProcessor::getNextRow(unsigned char* row)
{
    return m_walker.next(row);
}

IndexedImage* PngIndexedProcessor::getImage()
{
    TAMRIX_ASSERT(!m_imgReturned);
    m_imgReturned = true;
    if (!m_img.get())
        return nullptr;
    TAMRIX_ASSERT(m_img->getColorMap());
    m_img->setNrCorrectScanLines(m_walker.completedRows());
    png_colorp palette = nullptr;
    int entries = 0;
    // Only a valid, non-empty PLTE chunk yields a map. The map is sized to the chunk's entry
    // count, for example 16 for a 4-bit image listing 16 colours.
    if (png_get_valid(m_png, m_info, PNG_INFO_PLTE) && png_get_PLTE(m_png, m_info, &palette, &entries) &&
        palette && entries > 0) {
        base::UniquePtr<ColorMap> map(new ColorMap(entries));
        for (int i = 0; i < entries; ++i) {
            map->setR(i, palette[i].red);
            map->setG(i, palette[i].green);
            map->setB(i, palette[i].blue);
        }
        m_img->replaceColorMap(map.release(), true);
    } else {
        m_img->replaceColorMap(&ColorMap::getIdColorMap(), false);
        TAMRIX_IMAGE_REPORT(m_handler, ERR_NO_COLOR_MAP, TYPE_ERROR);
    }
    return m_img.release();
}

} // namespace image
} // namespace tamrix
