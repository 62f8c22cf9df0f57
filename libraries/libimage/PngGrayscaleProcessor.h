// Gray PNGs, with or without alpha: samples below 8 bits unpacked unscaled
// (a 1-bit image uses indexes 0 and 1), 16-bit samples keep their high
// byte, alpha dropped; over the shared identity map.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/PngProcessor.h"
#include "libimage/PngRowWalker.h"

namespace tamrix {
namespace image {

class ImageErrorHandler;
class IndexedImage;

class PngGrayscaleProcessor : public PngProcessor {
public:
    explicit PngGrayscaleProcessor(ImageErrorHandler& handler);
    ~PngGrayscaleProcessor() override;

    // PngProcessor
    bool setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo) override;
    unsigned char* getFirstRow() override;
    unsigned char* getNextRow(unsigned char* row) override;

    // Once; the caller owns it.
    IndexedImage* getImage();

private:
    ImageErrorHandler& m_handler;
    base::UniquePtr<IndexedImage> m_img;
    bool m_imgReturned;
    PngRowWalker m_walker;
};

} // namespace image
} // namespace tamrix
