/*
 * Builds, at static initialisation, the 256-entry palette that getColorMap returns: each index's
 * 3-3-2 bit fields move to the top of their bytes, so 0xB6 gives red 0xA0, green 0xA0 and blue
 * 0x80.
 */
#include "libimage/ColorIndexer332.h"

namespace tamrix {
namespace image {

namespace {

ColorMap make332ColorMap()
{
    ColorMap map(256);
    for (int i = 0; i < 256; ++i) {
        map.setR(i, static_cast<unsigned char>(i & 0xE0));
        map.setG(i, static_cast<unsigned char>((i << 3) & 0xE0));
        map.setB(i, static_cast<unsigned char>((i << 6) & 0xFF));
    }
    return map;
}

const ColorMap s_332colorMap = make332ColorMap();

} // namespace

const ColorMap& ColorIndexer332::getColorMap()
{
    return s_332colorMap;
}

} // namespace image
} // namespace tamrix
