// Fuzz target for the PNG decoder behind the image similarity code.
// Inputs of other formats are left to their own targets.
#include "ImageFuzz.h"
#include "libimage/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (tamrix::image::PngDecoder::isPngStream(data, size))
        fuzzImageSimcode(data, size);
    return 0;
}
