// Colour JPEGs (RGB and CMYK), mapped row by row onto an indexer's fixed
// palette through a single row buffer: no full-size colour copy is made.
#pragma once

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"
#include "libimage/JpegProcessor.h"

namespace tamrix {
namespace image {

class ImageErrorHandler;

// Indexer supplies a static getColorMap for the image and a static getIndex taking red, green and
// blue and returning a palette index, called once per pixel.
template <class Indexer>
class JpegQuantProcessor : public JpegProcessor {
public:
    explicit JpegQuantProcessor(ImageErrorHandler& handler)
        : m_handler(handler), m_imgReturned(false), m_buffer(nullptr), m_curPtr(nullptr), m_endPtr(nullptr),
          m_width(0), m_components(0), m_cmyk(false), m_rows(0)
    {
    }

    // JpegProcessor
    bool setDecompressParams(jpeg_decompress_struct* cinfo) override
    {
        const int components = cinfo->num_components;
        // Only three or four components in a known, non-gray colour space are accepted; anything
        // else is reported as unsupported.
        if ((components != 3 && components != 4) || cinfo->jpeg_color_space == JCS_UNKNOWN ||
            cinfo->jpeg_color_space == JCS_GRAYSCALE) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_UNSUPPORTED_COLOR_SPACE, TYPE_FATAL);
            return false;
        }
        if (cinfo->image_width == 0 || cinfo->image_height == 0)
            return false;
        const int width = static_cast<int>(cinfo->image_width);
        const int height = static_cast<int>(cinfo->image_height);
        m_img.reset(IndexedImage::create(m_handler, width, height, &Indexer::getColorMap(), false));
        if (!m_img.get())
            return false;
        m_width = width;
        m_components = components;
        // The buffer holds all components of one row: a 100-pixel RGB row takes 300 samples.
        m_buffer = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(components * width), 1);
        if (!m_buffer) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
            m_img.reset();
            return false;
        }
        // The output colour space follows the component count: three give RGB, four give CMYK.
        if (components == 3) {
            cinfo->out_color_space = JCS_RGB;
        } else {
            cinfo->out_color_space = JCS_CMYK;
            m_cmyk = true;
        }
        cinfo->dct_method = JDCT_IFAST;
        return true;
    }

    JSAMPARRAY getFirstScanline() override
    {
        if (!m_img.get() || !m_buffer)
            return nullptr;
        m_curPtr = m_img->getImageData();
        m_endPtr = m_curPtr + static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_img->getHeight());
        return m_buffer;
    }

    JSAMPARRAY getNextScanline(JSAMPARRAY scanline) override
    {
        TAMRIX_ASSERT(scanline == m_buffer && m_curPtr);
        // A row delivered beyond the image's height is reported as fatal and stops the run.
        if (m_curPtr >= m_endPtr) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_SUPERFLUOUS_DATA, TYPE_FATAL);
            return nullptr;
        }
        int pixels = m_width;
        if (m_endPtr - m_curPtr < pixels) {
            TAMRIX_IMAGE_REPORT(m_handler, ERR_SUPERFLUOUS_DATA, TYPE_WARNING);
            pixels = static_cast<int>(m_endPtr - m_curPtr);
        }
        ++m_rows;
        const unsigned char* in = scanline[0];
        if (m_cmyk) {
            for (int x = 0; x < pixels; ++x, in += 4) {
                // Each of the first three channels is scaled by the fourth over 255: a channel of
                // 200 with a fourth sample of 128 gives 200 * 128 / 255 = 100.
                const unsigned int k = in[3];
                *m_curPtr++ = Indexer::getIndex(static_cast<unsigned char>(in[0] * k / 255),
                                                static_cast<unsigned char>(in[1] * k / 255),
                                                static_cast<unsigned char>(in[2] * k / 255));
            }
        } else {
            for (int x = 0; x < pixels; ++x, in += 3)
                *m_curPtr++ = Indexer::getIndex(in[0], in[1], in[2]);
        }
        return m_buffer;
    }

    IndexedImage* getImage() override
    {
        TAMRIX_ASSERT(!m_imgReturned);
        m_imgReturned = true;
        // The count of converted rows marks how much of the image is correct.
        if (m_img.get())
            m_img->setNrCorrectScanLines(m_rows);
        return m_img.release();
    }

private:
    ImageErrorHandler& m_handler;
    base::UniquePtr<IndexedImage> m_img;
    bool m_imgReturned;
    JSAMPARRAY m_buffer;
    unsigned char* m_curPtr;
    unsigned char* m_endPtr;
    int m_width;
    int m_components;
    bool m_cmyk;
    int m_rows;
};

} // namespace image
} // namespace tamrix
