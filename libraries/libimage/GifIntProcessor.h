// The rows of an interlaced GIF frame in GIF's four-pass order: every 8th
// row from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
#pragma once

#include "libimage/LzwDecoder.h"

namespace tamrix {
namespace image {

class GifIntProcessor : public LzwDecoder::ScanlineProcessor {
public:
    // How many rows of an image of that height the four passes write
    // before the given row: a frame cut short after n rows holds exactly
    // the rows for which this is below n.
    static int rowsWrittenBefore(int row, int height);

    GifIntProcessor(unsigned char* imageData, int width, int height);

    // LzwDecoder::ScanlineProcessor
    unsigned char* getFirstScanline() override;
    unsigned char* getNextScanline(unsigned char* row) override;
    int scanLineProcessed() const override { return m_count; }

private:
    unsigned char* m_imageData;
    int m_imageWidth;
    int m_imageHeight;
    int m_curScanline;
    int m_pass;
    int m_count;
};

} // namespace image
} // namespace tamrix
