// The colour histogram of one page (or of the chosen pages summed): pixel
// counts by palette index, from which the share of the most frequent
// index, the number of used indexes and the mean saturation are derived.
#pragma once

#include <array>
#include <cstdint>

namespace tamrix {
namespace image {
class ColorMap;
}
namespace simcode {

class ImageHistogram {
public:
    ImageHistogram();

    void count(unsigned char index) { ++counts[index]; }
    void add(const ImageHistogram& other);
    // Dominance and used colours; with a map also weight and saturation.
    void compute(const image::ColorMap* colorMap);

    std::array<std::uint64_t, 256> counts;
    // Percent of the pixels that have the most frequent index.
    std::int32_t dominance;
    std::int32_t usedColors;
    // Mean saturation, 1 to 255.
    std::int32_t saturation;
    // Pixels whose index lies inside the palette.
    std::int32_t weight;
};

} // namespace simcode
} // namespace tamrix
