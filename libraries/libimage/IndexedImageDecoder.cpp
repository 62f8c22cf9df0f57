/*
 * Picks a decoder by probing the data's signature, and converts the work budget into a pixel
 * budget for the GIF and PNG decoders. The JPEG decoder gets the work limit itself. pageFits is
 * the shared header-time check of one page against the pixels left.
 */
#include "libimage/IndexedImageDecoder.h"

#include "libbase/UniquePtr.h"
#include "libimage/GifDecoder.h"
#include "libimage/Image.h"
#include "libimage/ImageReport.h"
#include "libimage/JpegDecoder.h"
#include "libimage/PngDecoder.h"

namespace tamrix {
namespace image {

IndexedImageDecoder* IndexedImageDecoder::getDecoder(ImageErrorHandler& handler, const unsigned char* data,
                                                     unsigned long size, std::uint64_t maxWork)
{
    // With the default budget this gives 125000000 / 6 = 20833333 pixels, below
    // MAX_DECODED_PIXELS, which caps only larger budgets.
    const std::uint64_t paid = maxWork / PIXEL_WORK;
    const std::uint64_t maxPixels = paid < MAX_DECODED_PIXELS ? paid : MAX_DECODED_PIXELS;
    // Data matching none of the three signatures gets null with no report.
    if (GifDecoder::isGifStream(data, size))
        return GifDecoder::getDecoder(handler, data, size, maxPixels);
    if (PngDecoder::isPngStream(data, size))
        return PngDecoder::getDecoder(handler, data, size, maxPixels);
    if (JpegDecoder::isJpegStream(data, size))
        return JpegDecoder::getDecoder(handler, data, size, JpegDecoderImpl::MAX_JPEG_MEMORY, maxWork);
    return nullptr;
}

bool IndexedImageDecoder::pageFits(ImageErrorHandler& handler, std::int64_t width, std::int64_t height,
                                   std::uint64_t left)
{
    if (width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT || width <= 0 || height <= 0)
        return true;
    // The product fits in 64 bits because both sides are at most 10000. For example, 5000 x 5000 =
    // 25000000 against 20833333 left fails.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= left)
        return true;
    TAMRIX_IMAGE_REPORT(handler, ERR_TOO_LARGE_DIMENSIONS, TYPE_ERROR);
    return false;
}

void IndexedImageDecoder::releaseDecoder(IndexedImageDecoder* decoder)
{
    // The holder deletes the decoder when it goes out of scope.
    base::UniquePtr<IndexedImageDecoder> owned(decoder);
}

} // namespace image
} // namespace tamrix
