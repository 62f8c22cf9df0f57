/*
 * Places libpng's one-byte-per-pixel rows into an image buffer. For a plain image, each buffer
 * handed out is the next image row itself. For an interlaced image, it is a scratch row that next
 * spreads across the image at the current Adam7 pass's spacing, then next moves through the
 * passes. completedRows counts the leading rows that are whole.
 */
#include "libimage/PngRowWalker.h"

#include "libdebug/Assert.h"

#include <png.h>

namespace tamrix {
namespace image {

PngRowWalker::PngRowWalker()
    : m_data(nullptr), m_width(0), m_height(0), m_interlaced(false), m_finished(false), m_pass(0),
      m_row(0)
{
}

void PngRowWalker::start(unsigned char* data, int width, int height, bool interlaced)
{
    m_data = data;
    m_width = width;
    m_height = height;
    m_interlaced = interlaced;
    m_finished = false;
    m_pass = 0;
    m_row = 0;
    if (interlaced)
        m_scratch.assign(static_cast<std::size_t>(width), 0);
}

unsigned char* PngRowWalker::imageRow(int row) const
{
    return m_data + static_cast<std::size_t>(row) * m_width;
}

bool PngRowWalker::passIsEmpty(int width, int height, int pass)
{
    return PNG_PASS_COLS(static_cast<png_uint_32>(width), pass) == 0 ||
           PNG_PASS_ROWS(static_cast<png_uint_32>(height), pass) == 0;
}

unsigned char* PngRowWalker::first()
{
    if (!m_data)
        return nullptr;
    m_pass = 0;
    m_row = 0;
    return m_interlaced ? &m_scratch[0] : m_data;
}

unsigned char* PngRowWalker::next(unsigned char* row)
{
    TAMRIX_ASSERT(row);
    if (m_finished)
        return nullptr;
    if (!m_interlaced) {
        if (++m_row >= m_height) {
            m_finished = true;
            return nullptr;
        }
        return imageRow(m_row);
    }
    const png_uint_32 columns = PNG_PASS_COLS(static_cast<png_uint_32>(m_width), m_pass);
    unsigned char* out = imageRow(static_cast<int>(PNG_ROW_FROM_PASS_ROW(m_row, m_pass)));
    const unsigned char* in = &m_scratch[0];
    // Column spacing of the pass: pass 0 starts at column 0 with step 8, so on a 20-pixel-wide
    // image its 3 columns land at 0, 8 and 16.
    const std::size_t step = static_cast<std::size_t>(PNG_COL_FROM_PASS_COL(1, m_pass) - PNG_COL_FROM_PASS_COL(0, m_pass));
    unsigned char* to = out + static_cast<std::size_t>(PNG_COL_FROM_PASS_COL(0, m_pass));
    for (png_uint_32 i = 0; i < columns; ++i, to += step)
        *to = *in++;
    if (++m_row < static_cast<int>(PNG_PASS_ROWS(static_cast<png_uint_32>(m_height), m_pass)))
        return &m_scratch[0];
    m_row = 0;
    do {
        if (++m_pass > ADAM7_LAST_PASS) {
            m_finished = true;
            return nullptr;
        }
    } while (passIsEmpty(m_width, m_height, m_pass));
    return &m_scratch[0];
}

int PngRowWalker::completedRows() const
{
    if (m_finished)
        return m_height;
    // Plain rows before m_row are filled, so after first and three next calls, rows 0 to 2 are
    // complete.
    if (!m_interlaced)
        return m_row;
    // The last pass fills the odd rows; the even ones are complete by then.
    return m_pass == ADAM7_LAST_PASS ? 2 * m_row : 0;
}

} // namespace image
} // namespace tamrix
