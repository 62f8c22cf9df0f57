// The fixed 3-3-2 palette onto which every colour image is mapped: an index
// is RRRGGGBB, the top bits of each component with the lower ones cleared,
// with no rounding and no dithering, so that the same colours give the same
// indexes on every installation.
#pragma once

#include "libimage/ColorMap.h"

namespace tamrix {
namespace image {

class ColorIndexer332 {
public:
    static const ColorMap& getColorMap();
    static unsigned char getIndex(unsigned char r, unsigned char g, unsigned char b)
    {
        return static_cast<unsigned char>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
    }
};

} // namespace image
} // namespace tamrix
