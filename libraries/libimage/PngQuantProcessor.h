// Colour PNGs of 24 bits or more, mapped onto an indexer's fixed palette
// through one row buffer. An interlaced image is read pass row by pass row
// and each pixel mapped straight into its place: no full-size colour copy
// is made, so a maximal interlaced image costs its index pixels only.
#pragma once

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ImageInfo.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"
#include "libimage/PngProcessor.h"
#include "libimage/PngRowWalker.h"

#include <new>
#include <vector>

namespace tamrix {
namespace image {

class ImageErrorHandler;

template <class Indexer>
class PngQuantProcessor : public PngProcessor {
public:
    explicit PngQuantProcessor(ImageErrorHandler& handler)
        : m_handler(handler), m_imgReturned(false), m_width(0), m_height(0), m_interlaced(false), m_pass(0), m_row(0),
          m_rows(0)
    {
    }

    // PngProcessor
    bool setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo) override
    {
        TAMRIX_ASSERT(png && info);
        TAMRIX_ASSERT(!imageInfo.isGrayscale && imageInfo.bitsPerPixel >= 24);
        m_width = static_cast<int>(imageInfo.width);
        m_height = static_cast<int>(imageInfo.height);
        if (m_width == 0 || m_height == 0)
            return false;
        m_interlaced = imageInfo.interlaced;
        m_img.reset(IndexedImage::create(m_handler, m_width, m_height, &Indexer::getColorMap(), false));
        if (!m_img.get())
            return false;
        if (imageInfo.bitsPerPixel > 24) {
            png_set_strip_16(png);
            png_set_strip_alpha(png);
        }
        try {
            m_buffer.assign(static_cast<std::size_t>(m_width) * 3, 0);
        } catch (const std::bad_alloc&) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
            m_img.reset();
            return false;
        }
        png_read_update_info(png, info);
        const png_size_t rowbytes = png_get_rowbytes(png, info);
        TAMRIX_ASSERT(rowbytes == (png_uint_32) m_width * 3);
        return true;
    }

    unsigned char* getFirstRow() override
    {
        TAMRIX_ASSERT(m_img.get() && !m_buffer.empty());
        m_pass = 0;
        m_row = 0;
        m_rows = 0;
        return &m_buffer[0];
    }

    unsigned char* getNextRow(unsigned char* row) override
    {
        TAMRIX_ASSERT(row == &m_buffer[0] && m_img.get());
        const unsigned char* in = row;
        if (!m_interlaced) {
            unsigned char* out = m_img->getScanline(m_row);
            for (int x = 0; x < m_width; ++x, in += 3)
                out[x] = Indexer::getIndex(in[0], in[1], in[2]);
            m_rows = ++m_row;
            return m_row < m_height ? &m_buffer[0] : nullptr;
        }
        const png_uint_32 columns = PNG_PASS_COLS(static_cast<png_uint_32>(m_width), m_pass);
        const std::size_t step = PNG_COL_FROM_PASS_COL(1, m_pass) - PNG_COL_FROM_PASS_COL(0, m_pass);
        unsigned char* out = m_img->getScanline(static_cast<int>(PNG_ROW_FROM_PASS_ROW(m_row, m_pass))) +
                             PNG_COL_FROM_PASS_COL(0, m_pass);
        for (png_uint_32 i = 0; i < columns; ++i, in += 3, out += step)
            *out = Indexer::getIndex(in[0], in[1], in[2]);
        ++m_row;
        // The last pass fills the odd rows; the even ones are complete by then.
        m_rows = m_pass == PngRowWalker::ADAM7_LAST_PASS ? 2 * m_row : 0;
        if (m_row < static_cast<int>(PNG_PASS_ROWS(static_cast<png_uint_32>(m_height), m_pass)))
            return &m_buffer[0];
        m_row = 0;
        do {
            if (++m_pass > PngRowWalker::ADAM7_LAST_PASS) {
                m_rows = m_height;
                return nullptr;
            }
        } while (PngRowWalker::passIsEmpty(m_width, m_height, m_pass));
        return &m_buffer[0];
    }

    // Once; the caller owns it.
    IndexedImage* getImage()
    {
        TAMRIX_ASSERT(!m_imgReturned);
        m_imgReturned = true;
        if (m_img.get())
            m_img->setNrCorrectScanLines(m_rows);
        return m_img.release();
    }

private:
    ImageErrorHandler& m_handler;
    base::UniquePtr<IndexedImage> m_img;
    bool m_imgReturned;
    std::vector<unsigned char> m_buffer;
    int m_width;
    int m_height;
    bool m_interlaced;
    // Adam7 pass 0 to 6, and the row within it (the image row of a plain
    // image).
    int m_pass;
    int m_row;
    // Rows that hold all their pixels.
    int m_rows;
};

} // namespace image
} // namespace tamrix
