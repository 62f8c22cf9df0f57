// A raster image held as one contiguous block of pixels without row
// padding. Every image the library allocates lies within MAX_WIDTH x
// MAX_HEIGHT, checked before its pixels are allocated.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace image {

class ColorMap;

class Image : public base::Virtual {
public:
    static constexpr int MAX_WIDTH = 10000;
    static constexpr int MAX_HEIGHT = 10000;

    virtual unsigned char* getImageData() = 0;
    virtual unsigned char* getScanline(int lineNr) = 0;
    virtual const ColorMap* getColorMap() const = 0;
    virtual int getBpp() const = 0;
    virtual bool isGrayscale() const = 0;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
    // How many rows hold decoded data; the decoders set it.
    virtual void setNrCorrectScanLines(int lines) = 0;
    virtual int getNrCorrectScanLines() const = 0;
};

} // namespace image
} // namespace tamrix
