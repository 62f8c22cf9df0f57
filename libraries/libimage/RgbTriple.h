// One colour: red, green, blue.
#pragma once

namespace tamrix {
namespace image {

struct RgbTriple {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

} // namespace image
} // namespace tamrix
