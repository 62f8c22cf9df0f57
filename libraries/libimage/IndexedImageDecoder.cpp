#include "libimage/IndexedImageDecoder.h"

#include "libbase/UniquePtr.h"
#include "libimage/GifDecoder.h"
#include "libimage/JpegDecoder.h"
#include "libimage/PngDecoder.h"

namespace tamrix {
namespace image {

IndexedImageDecoder* IndexedImageDecoder::getDecoder(ImageErrorHandler& handler, const unsigned char* data,
                                                     unsigned long size)
{
    if (GifDecoder::isGifStream(data, size))
        return GifDecoder::getDecoder(handler, data, size);
    if (PngDecoder::isPngStream(data, size))
        return PngDecoder::getDecoder(handler, data, size);
    if (JpegDecoder::isJpegStream(data, size))
        return JpegDecoder::getDecoder(handler, data, size);
    return nullptr;
}

void IndexedImageDecoder::releaseDecoder(IndexedImageDecoder* decoder)
{
    base::UniquePtr<IndexedImageDecoder> owned(decoder);
}

} // namespace image
} // namespace tamrix
