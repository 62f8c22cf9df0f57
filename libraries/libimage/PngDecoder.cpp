#include "libimage/PngDecoder.h"

#include "libdebug/Assert.h"
#include "libimage/ColorIndexer332.h"
#include "libimage/IndexedImage.h"
#include "libimage/PngGrayscaleProcessor.h"
#include "libimage/PngIndexedProcessor.h"
#include "libimage/PngQuantProcessor.h"

namespace tamrix {
namespace image {

bool PngDecoder::isPngStream(const unsigned char* data, unsigned long size)
{
    return PngDecoderImpl::isPngStream(data, size);
}

PngDecoder* PngDecoder::getDecoder(ImageErrorHandler& handler, const unsigned char* pngStream, unsigned long pngSize,
                                   std::uint64_t maxPixels)
{
    TAMRIX_ASSERT(pngStream && pngSize);
    if (!isPngStream(pngStream, pngSize))
        return nullptr;
    // Owned here until the decoder holds it: the libpng state is not
    // to leak if allocating the decoder fails.
    base::UniquePtr<PngDecoderImpl> impl(PngDecoderImpl::getDecoder(handler, pngStream, pngSize));
    if (impl.empty())
        return nullptr;
    // The allocation precedes the argument, so release() runs only once the
    // memory is there; the constructor's own holder frees it on failure.
    return new PngDecoder(handler, impl.release(), maxPixels);
}

PngDecoder::PngDecoder(ImageErrorHandler& handler, PngDecoderImpl* impl, std::uint64_t maxPixels)
    : m_handler(handler), m_impl(impl), m_decoded(false), m_maxPixels(maxPixels)
{
}

PngDecoder::~PngDecoder()
{
    m_image.reset();
}

const ImageInfo* PngDecoder::getImageInfo() const
{
    return m_impl.get() ? &m_impl->getImageInfo() : nullptr;
}

bool PngDecoder::switchToNextPage()
{
    m_image.reset();
    return false;
}

IndexedImage* PngDecoder::getImage()
{
    if (!m_decoded)
        m_image.reset(decodeImage());
    return m_image.get();
}

IndexedImage* PngDecoder::decodeImage()
{
    TAMRIX_ASSERT(m_impl.get() && !m_decoded);
    m_decoded = true;
    const ImageInfo& info = m_impl->getImageInfo();
    if (!pageFits(m_handler, info.width, info.height, m_maxPixels))
        return nullptr;
    if (info.isGrayscale) {
        PngGrayscaleProcessor processor(m_handler);
        m_impl->decode(processor);
        return processor.getImage();
    }
    if (info.bitsPerPixel <= 8) {
        PngIndexedProcessor processor(m_handler);
        m_impl->decode(processor);
        return processor.getImage();
    }
    PngQuantProcessor<ColorIndexer332> processor(m_handler);
    m_impl->decode(processor);
    return processor.getImage();
}

} // namespace image
} // namespace tamrix
