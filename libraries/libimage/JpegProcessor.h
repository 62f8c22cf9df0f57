// One JPEG decoding run: sets libjpeg's output options, creates the output
// image, hands libjpeg one row buffer after another and converts each row
// delivered. libjpeg may longjmp out of setDecompressParams (its memory
// manager), so implementations keep no object with a destructor in its
// frame.
#pragma once

#include "libbase/Virtual.h"

#include <cstdio>
#include <jpeglib.h>

namespace tamrix {
namespace image {

class IndexedImage;

class JpegProcessor : public base::Virtual {
public:
    virtual bool setDecompressParams(jpeg_decompress_struct* cinfo) = 0;
    // The row array for libjpeg's first row, or null.
    virtual JSAMPARRAY getFirstScanline() = 0;
    // Converts the row just delivered; the array for the next, or null.
    virtual JSAMPARRAY getNextScanline(JSAMPARRAY row) = 0;
    // Hands the image over once, its count of correct rows set; the caller
    // owns it. Null when none was created.
    virtual IndexedImage* getImage() = 0;
};

} // namespace image
} // namespace tamrix
