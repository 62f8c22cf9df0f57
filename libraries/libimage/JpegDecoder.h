// JPEG through libjpeg: gray images keep their samples, colour (RGB, CMYK)
// goes onto the 3-3-2 palette. One page, decoded on the first getImage
// with the fast integer DCT. A stream cut short decodes to full height with
// a warning; a fatal library error leaves the rows delivered so far. A
// decoding over its work limit (JpegDecoderImpl) leaves an image of no
// rows.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/JpegDecoderImpl.h"

namespace tamrix {
namespace image {

class JpegDecoder : public IndexedImageDecoder {
public:
    static bool isJpegStream(const unsigned char* data, unsigned long size);
    // Null after a report: no JPEG magic ("no JPEG magic") or no header.
    // A page whose decoding would cost more than maxWork (at most
    // MAX_IMAGE_WORK) has an image of no rows.
    static JpegDecoder* getDecoder(ImageErrorHandler& handler, const unsigned char* jpegStream, unsigned long jpegSize,
                                   long maxMemory = JpegDecoderImpl::MAX_JPEG_MEMORY,
                                   std::uint64_t maxWork = MAX_IMAGE_WORK);

    ~JpegDecoder() override;

    // IndexedImageDecoder
    ImageType getImageType() const override { return IMAGE_JPEG; }
    const ImageInfo* getImageInfo() const override;
    bool switchToNextPage() override;
    IndexedImage* getImage() override;
    std::uint64_t getExtraWork() const override { return m_extraWork; }

private:
    JpegDecoder(ImageErrorHandler& handler, JpegDecoderImpl* impl, std::uint64_t maxWork);
    IndexedImage* decodeImage();
    // The processor's image, its rows dropped when the run was over its
    // work limit; the run's work beyond the rows kept is the extra work.
    IndexedImage* keepImage(IndexedImage* image);

    ImageErrorHandler& m_handler;
    base::UniquePtr<JpegDecoderImpl> m_impl;
    base::UniquePtr<IndexedImage> m_image;
    bool m_decoded;
    const std::uint64_t m_maxWork;
    std::uint64_t m_extraWork;
};

} // namespace image
} // namespace tamrix
