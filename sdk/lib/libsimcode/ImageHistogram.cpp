/*
 * Pages are tallied with count and summed with add, and every derived field is set only by
 * compute. compute must therefore run after the last count or add.
 */
#include "libsimcode/ImageHistogram.h"

#include "libimage/ColorMap.h"

#include <algorithm>

namespace tamrix {
namespace simcode {

ImageHistogram::ImageHistogram() : counts(), dominance(0), usedColors(0), saturation(0), weight(0) {}

void ImageHistogram::add(const ImageHistogram& other)
{
    // Only the counts are summed; dominance, usedColors, saturation and weight keep their old
    // values until compute runs again.
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] += other.counts[i];
}

void ImageHistogram::compute(const image::ColorMap* colorMap)
{
    std::uint64_t sum = 0;
    std::uint64_t maximum = 0;
    usedColors = 0;
    for (std::uint64_t c : counts) {
        sum += c;
        maximum = std::max(maximum, c);
        usedColors += c != 0;
    }
    // This is an integer percent of the largest count, e.g. 75 of 100 pixels on one index gives
    // 75. An empty histogram gives 0 rather than dividing by zero.
    dominance = sum > 0 ? static_cast<std::int32_t>(maximum * 100 / sum) : 0;
    // Without a map, weight and saturation keep whatever they held.
    if (!colorMap)
        return;
    weight = 0;
    saturation = 1;
    if (!colorMap->getPalette())
        return;
    // Indexes past the palette's size are left out of weight and saturation alike.
    const int entries = std::min(colorMap->getSize(), 256);
    std::uint64_t weighted = 0;
    std::uint64_t pixels = 0;
    for (int j = 0; j < entries; ++j) {
        const std::uint64_t c = counts[j];
        if (!c)
            continue;
        pixels += c;
        const int r = colorMap->getR(j);
        const int g = colorMap->getG(j);
        const int b = colorMap->getB(j);
        const int hi = std::max(r, std::max(g, b));
        const int lo = std::min(r, std::min(g, b));
        // Grey entries (hi == lo) count as pixels but add no saturation. For r=200, g=100, b=50
        // each pixel adds 150*255/200 = 191.
        if (hi != lo && hi > 0)
            weighted += static_cast<std::uint64_t>((hi - lo) * 255 / hi) * c;
    }
    // A page holds at most 10^8 pixels, within 32 bits.
    weight = static_cast<std::int32_t>(pixels);
    if (pixels > 0)
        saturation = static_cast<std::int32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(weighted / pixels, 1), 255));
}

} // namespace simcode
} // namespace tamrix
