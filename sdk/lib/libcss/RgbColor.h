// Colours of the CSS subset: a value of three 8-bit channels (red, green,
// blue) and the arithmetic the visibility decision rests on. Given channel
// values; produces a brightness 0 to 255 ((30 r + 59 g + 11 b) / 100) and
// the contrast of two colours 0 to 100 (the brightness difference scaled to
// percent, truncated). Nothing fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace css {

class RgbColor {
public:
    // Black.
    constexpr RgbColor() : red(0), green(0), blue(0) {}
    constexpr RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) : red(r), green(g), blue(b) {}

    static const RgbColor BLACK;
    static const RgbColor WHITE;
    static const RgbColor RED;
    static const RgbColor GREEN;
    static const RgbColor BLUE;

    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

inline bool operator==(const RgbColor& a, const RgbColor& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

inline bool operator!=(const RgbColor& a, const RgbColor& b)
{
    return !(a == b);
}

std::uint8_t getBrightness(const RgbColor& color);
// Symmetric; 0 for equal brightness, 100 for black against white.
unsigned int getContrast(const RgbColor& a, const RgbColor& b);

} // namespace css
} // namespace tamrix
