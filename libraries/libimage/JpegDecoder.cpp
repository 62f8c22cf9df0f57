#include "libimage/JpegDecoder.h"

#include "libdebug/Assert.h"
#include "libimage/ColorIndexer332.h"
#include "libimage/ImageReport.h"
#include "libimage/IndexedImage.h"
#include "libimage/JpegGrayscaleProcessor.h"
#include "libimage/JpegQuantProcessor.h"

namespace tamrix {
namespace image {

bool JpegDecoder::isJpegStream(const unsigned char* data, unsigned long size)
{
    return JpegDecoderImpl::isJpegStream(data, size);
}

JpegDecoder* JpegDecoder::getDecoder(ImageErrorHandler& handler, const unsigned char* jpegStream,
                                     unsigned long jpegSize, long maxMemory, std::uint64_t maxWork)
{
    TAMRIX_ASSERT(jpegStream && jpegSize);
    if (!isJpegStream(jpegStream, jpegSize)) {
        TAMRIX_IMAGE_REPORT(handler, ERR_HEADER, TYPE_FATAL, "no JPEG magic");
        return nullptr;
    }
    // Owned here until the decoder holds it: the libjpeg state is not
    // to leak if allocating the decoder fails.
    base::UniquePtr<JpegDecoderImpl> impl(JpegDecoderImpl::getDecoder(handler, jpegStream, jpegSize, maxMemory));
    if (impl.empty())
        return nullptr;
    // The allocation precedes the argument, so release() runs only once the
    // memory is there; the constructor's own holder frees it on failure.
    return new JpegDecoder(handler, impl.release(), maxWork);
}

JpegDecoder::JpegDecoder(ImageErrorHandler& handler, JpegDecoderImpl* impl, std::uint64_t maxWork)
    : m_handler(handler),
      m_impl(impl),
      m_decoded(false),
      m_maxWork(maxWork < MAX_IMAGE_WORK ? maxWork : MAX_IMAGE_WORK),
      m_extraWork(0)
{
}

JpegDecoder::~JpegDecoder()
{
    // The image before the library state it may have been read with.
    m_image.reset();
}

const ImageInfo* JpegDecoder::getImageInfo() const
{
    return m_impl.get() ? &m_impl->getImageInfo() : nullptr;
}

bool JpegDecoder::switchToNextPage()
{
    m_image.reset();
    return false;
}

IndexedImage* JpegDecoder::getImage()
{
    if (!m_decoded)
        m_image.reset(decodeImage());
    return m_image.get();
}

IndexedImage* JpegDecoder::decodeImage()
{
    TAMRIX_ASSERT(m_impl.get() && !m_decoded);
    m_decoded = true;
    const ImageInfo& info = m_impl->getImageInfo();
    if (!pageFits(m_handler, info.width, info.height, m_maxWork / PIXEL_WORK))
        return nullptr;
    if (info.isGrayscale) {
        JpegGrayscaleProcessor processor(m_handler);
        m_impl->decode(processor, m_maxWork);
        return keepImage(processor.getImage());
    }
    JpegQuantProcessor<ColorIndexer332> processor(m_handler);
    m_impl->decode(processor, m_maxWork);
    return keepImage(processor.getImage());
}

IndexedImage* JpegDecoder::keepImage(IndexedImage* image)
{
    const std::uint64_t work = m_impl->workDone();
    if (!image) {
        m_extraWork = work;
        return nullptr;
    }
    // Like any failed run, one over its work limit leaves an image, but
    // the rows it may have delivered are dropped: they are no code of it.
    if (m_impl->overWorkLimit())
        image->setNrCorrectScanLines(0);
    const std::uint64_t rows = static_cast<std::uint64_t>(image->getNrCorrectScanLines()) *
                               static_cast<std::uint64_t>(image->getWidth()) * PIXEL_WORK;
    m_extraWork = work > rows ? work - rows : 0;
    return image;
}

} // namespace image
} // namespace tamrix
