// Palette PNGs (colour of at most 8 bits a pixel): indexes unpacked to a
// byte each, the palette copied into a colour map the image owns.
// Transparency chunks are not read.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/PngProcessor.h"
#include "libimage/PngRowWalker.h"

namespace tamrix {
namespace image {

class ImageErrorHandler;
class IndexedImage;

class PngIndexedProcessor : public PngProcessor {
public:
    explicit PngIndexedProcessor(ImageErrorHandler& handler);
    ~PngIndexedProcessor() override;

    // PngProcessor
    bool setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo) override;
    unsigned char* getFirstRow() override;
    unsigned char* getNextRow(unsigned char* row) override;

    // Once, with the palette as its colour map; the caller owns it.
    IndexedImage* getImage();

private:
    ImageErrorHandler& m_handler;
    png_structp m_png;
    png_infop m_info;
    base::UniquePtr<IndexedImage> m_img;
    bool m_imgReturned;
    PngRowWalker m_walker;
};

} // namespace image
} // namespace tamrix
