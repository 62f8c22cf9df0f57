/*
 * Walks the rows of an interlaced GIF frame in pass order for the LZW decoder, and maps any row to
 * its position in that order. getFirstScanline must come first. Each getNextScanline counts the
 * row just filled and returns the next one, or null after the fourth pass. rowsWrittenBefore lets
 * IndexedImage tell which rows a cut-short frame holds.
 */
#include "libimage/GifIntProcessor.h"

#include "libdebug/Assert.h"

#include <cstddef>

namespace tamrix {
namespace image {

namespace {

// Indexed by pass number 1 to 4; entry 0 is never read.
const int gifPassFirstRow[5] = {0, 0, 4, 2, 1};
const int gifPassStep[5] = {0, 8, 8, 4, 2};

const int GIF_PASSES = 4;

} // namespace

int GifIntProcessor::rowsWrittenBefore(int row, int height)
{
    int before = 0;
    for (int pass = 1; pass <= GIF_PASSES; ++pass) {
        const int first = gifPassFirstRow[pass];
        const int step = gifPassStep[pass];
        // Returns the row's place within its own pass, plus every row of the earlier passes. For
        // height 10 and row 6: pass 1 holds 0 and 8, pass 2 holds 4, and pass 3 holds 2 then 6, so
        // the result is 3 + 1 = 4.
        if (row >= first && (row - first) % step == 0)
            return before + (row - first) / step;
        if (first < height)
            before += (height - 1 - first) / step + 1;
    }
    return before;
}

GifIntProcessor::GifIntProcessor(unsigned char* imageData, int width, int height)
    : m_imageData(imageData), m_imageWidth(width), m_imageHeight(height), m_curScanline(0), m_pass(1), m_count(0)
{
    TAMRIX_ASSERT(m_imageData && m_imageWidth && m_imageHeight);
}

unsigned char* GifIntProcessor::getFirstScanline()
{
    TAMRIX_ASSERT(m_curScanline == 0);
    return m_imageData;
}

unsigned char* GifIntProcessor::getNextScanline(unsigned char*)
{
    ++m_count;
    if (m_pass > GIF_PASSES)
        return nullptr;
    m_curScanline += gifPassStep[m_pass];
    // A pass may start beyond a short frame, so the loop can skip several passes. For height 1,
    // passes 2 to 4 are all skipped.
    while (m_curScanline >= m_imageHeight) {
        ++m_pass;
        if (m_pass > GIF_PASSES) {
            m_curScanline = m_imageHeight;
            return nullptr;
        }
        m_curScanline = gifPassFirstRow[m_pass];
    }
    return m_imageData + static_cast<std::size_t>(m_curScanline) * static_cast<std::size_t>(m_imageWidth);
}

} // namespace image
} // namespace tamrix
