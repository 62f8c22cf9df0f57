// Fuzz target for the JPEG decoder behind the image similarity code.
// Inputs of other formats are left to their own targets.
#include "ImageFuzz.h"
#include "libimage/JpegDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (tamrix::image::JpegDecoder::isJpegStream(data, size))
        fuzzImageSimcode(data, size);
    return 0;
}
