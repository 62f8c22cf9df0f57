// The rows of a plain GIF frame, top to bottom, straight into its image.
#pragma once

#include "libimage/LzwDecoder.h"

namespace tamrix {
namespace image {

class GifNonIntProcessor : public LzwDecoder::ScanlineProcessor {
public:
    GifNonIntProcessor(unsigned char* imageData, int width, int height);

    // LzwDecoder::ScanlineProcessor
    unsigned char* getFirstScanline() override;
    unsigned char* getNextScanline(unsigned char* row) override;
    int scanLineProcessed() const override { return m_count; }

private:
    unsigned char* m_imageData;
    int m_imageWidth;
    unsigned char* m_curPtr;
    unsigned char* m_imageDataLim;
    int m_count;
};

} // namespace image
} // namespace tamrix
