// Fuzz target for the GIF decoder behind the image similarity code.
// Inputs of other formats are left to their own targets.
#include "ImageFuzz.h"
#include "libimage/GifDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (tamrix::image::GifDecoder::isGifStream(data, size))
        fuzzImageSimcode(data, size);
    return 0;
}
