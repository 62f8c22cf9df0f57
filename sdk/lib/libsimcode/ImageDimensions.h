// The image sizes, in pixels, within which an image similarity code is made.
#pragma once

#include <cstdint>

namespace tamrix {
namespace simcode {

struct ImageDimensions {
    std::int32_t maxWidth;
    std::int32_t minWidth;
    std::int32_t maxHeight;
    std::int32_t minHeight;
};

} // namespace simcode
} // namespace tamrix
