// What a decoder learns from the header, filled once when it is created.
#pragma once

#include <cstdint>

namespace tamrix {
namespace image {

struct ImageInfo {
    std::uint32_t pageCount = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bitsPerPixel = 0;
    bool isGrayscale = false;
    std::uint32_t dataSize = 0;
    bool interlaced = false;
};

} // namespace image
} // namespace tamrix
