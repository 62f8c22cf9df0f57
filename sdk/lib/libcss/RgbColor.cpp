/*
 * Defines the named colour constants and the brightness and contrast arithmetic.
 */
#include "libcss/RgbColor.h"

namespace tamrix {
namespace css {

// Constant-initialised: usable by the static initialisers of other units.
const RgbColor RgbColor::BLACK(0, 0, 0);
const RgbColor RgbColor::WHITE(255, 255, 255);
const RgbColor RgbColor::RED(255, 0, 0);
const RgbColor RgbColor::GREEN(0, 255, 0);
const RgbColor RgbColor::BLUE(0, 0, 255);

std::uint8_t getBrightness(const RgbColor& color)
{
    // At most 100 * 255 = 25500, so the division by 100 stays within 0 to 255; e.g. pure red gives
    // 7650 / 100 = 76.
    const unsigned int weighted = 30u * color.red + 59u * color.green + 11u * color.blue;
    return static_cast<std::uint8_t>(weighted / 100u);
}

unsigned int getContrast(const RgbColor& a, const RgbColor& b)
{
    const unsigned int x = getBrightness(a);
    const unsigned int y = getBrightness(b);
    const unsigned int difference = x > y ? x - y : y - x;
    // E.g. brightness 128 against 0: 12800 / 255 = 50.
    return difference * 100u / 255u;
}

} // namespace css
} // namespace tamrix
