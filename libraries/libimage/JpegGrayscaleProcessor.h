// Gray JPEGs: the samples themselves, over the shared identity map.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/JpegProcessor.h"

namespace tamrix {
namespace image {

class ImageErrorHandler;

class JpegGrayscaleProcessor : public JpegProcessor {
public:
    explicit JpegGrayscaleProcessor(ImageErrorHandler& handler);
    ~JpegGrayscaleProcessor() override;

    // JpegProcessor
    bool setDecompressParams(jpeg_decompress_struct* cinfo) override;
    JSAMPARRAY getFirstScanline() override;
    JSAMPARRAY getNextScanline(JSAMPARRAY row) override;
    IndexedImage* getImage() override;

private:
    ImageErrorHandler& m_handler;
    base::UniquePtr<IndexedImage> m_img;
    bool m_imgReturned;
    // One-row sample array, owned by libjpeg, from which each row is copied.
    JSAMPARRAY m_buffer;
    // Write cursor into the image data; m_endPtr lies width times height bytes past its start.
    unsigned char* m_curPtr;
    unsigned char* m_endPtr;
    int m_width;
    // Rows copied so far.
    int m_rows;
};

} // namespace image
} // namespace tamrix
