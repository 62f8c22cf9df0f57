/*
 * Implements ColorMap's bounds-asserted entry access, its loading from packed RGB bytes, and the
 * shared identity map, a 256-entry ramp where entry i is (i, i, i), built once when the statics
 * initialise.
 */
#include "libimage/ColorMap.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace image {

namespace {

ColorMap makeIdentityColorMap()
{
    ColorMap map(256);
    for (int i = 0; i < 256; ++i) {
        map.setR(i, static_cast<unsigned char>(i));
        map.setG(i, static_cast<unsigned char>(i));
        map.setB(i, static_cast<unsigned char>(i));
    }
    return map;
}

const ColorMap s_identityColorMap = makeIdentityColorMap();

} // namespace

// A size of zero or less gives an empty palette instead of a negative count cast to a huge
// unsigned size.
ColorMap::ColorMap(int size) : m_palette(size > 0 ? static_cast<Palette::size_type>(size) : 0, RgbTriple{0, 0, 0}) {}

const RgbTriple& ColorMap::entry(int index) const
{
    TAMRIX_ASSERT(index >= 0 && (Palette::size_type) index < m_palette.size());
    return m_palette[index];
}

RgbTriple& ColorMap::entry(int index)
{
    TAMRIX_ASSERT(index >= 0 && (Palette::size_type) index < m_palette.size());
    return m_palette[index];
}

void ColorMap::fromBuffer(const unsigned char* buffer, int paletteSize, Order r, Order g, Order b)
{
    TAMRIX_ASSERT(buffer && paletteSize);
    // The resize keeps old entries, but the loop then overwrites every one of the paletteSize
    // entries, so nothing of the previous palette survives.
    m_palette.resize(static_cast<Palette::size_type>(paletteSize), RgbTriple{0, 0, 0});
    for (int i = 0; i < paletteSize; ++i) {
        const unsigned char* triple = buffer + 3 * i;
        // The GIF decoder passes BYTE_0, BYTE_1 and BYTE_2, so each triple is read as red, green,
        // blue.
        m_palette[i] = RgbTriple{triple[r], triple[g], triple[b]};
    }
}

const ColorMap& ColorMap::getIdColorMap()
{
    return s_identityColorMap;
}

} // namespace image
} // namespace tamrix
