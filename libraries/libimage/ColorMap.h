// A palette of RGB entries, indexed 0 to size - 1. The identity map (a gray
// ramp of 256 entries) is shared by every gray image and owned by none.
#pragma once

#include "libimage/RgbTriple.h"

#include <vector>

namespace tamrix {
namespace image {

class ColorMap {
public:
    typedef std::vector<RgbTriple> Palette;
    // Which byte of a 3-byte buffer entry holds a component (fromBuffer).
    enum Order { BYTE_0 = 0, BYTE_1 = 1, BYTE_2 = 2 };

    ColorMap() = default;
    // size black entries.
    explicit ColorMap(int size);

    void swap(ColorMap& other) { m_palette.swap(other.m_palette); }

    const RgbTriple* getPalette() const { return m_palette.empty() ? nullptr : &m_palette[0]; }
    int getSize() const { return static_cast<int>(m_palette.size()); }

    unsigned char getR(int index) const { return entry(index).r; }
    unsigned char getG(int index) const { return entry(index).g; }
    unsigned char getB(int index) const { return entry(index).b; }
    void setR(int index, unsigned char value) { entry(index).r = value; }
    void setG(int index, unsigned char value) { entry(index).g = value; }
    void setB(int index, unsigned char value) { entry(index).b = value; }

    // Resizes to paletteSize entries and reads them from 3 * paletteSize
    // bytes, each component from the byte its order names.
    void fromBuffer(const unsigned char* buffer, int paletteSize, Order r, Order g, Order b);

    static const ColorMap& getIdColorMap();

private:
    const RgbTriple& entry(int index) const;
    RgbTriple& entry(int index);

    Palette m_palette;
};

} // namespace image
} // namespace tamrix
