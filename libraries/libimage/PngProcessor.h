// One PNG decoding run: sets libpng's transformations, creates the output
// image and hands libpng one row buffer after another. libpng may longjmp
// out of setDecompressParams (png_read_update_info), so implementations
// keep no object with a destructor in its frame.
#pragma once

#include "libbase/Virtual.h"

#include <png.h>

namespace tamrix {
namespace image {

struct ImageInfo;

class PngProcessor : public base::Virtual {
public:
    virtual bool setDecompressParams(png_structp png, png_infop info, const ImageInfo& imageInfo) = 0;
    virtual unsigned char* getFirstRow() = 0;
    virtual unsigned char* getNextRow(unsigned char* row) = 0;
};

} // namespace image
} // namespace tamrix
