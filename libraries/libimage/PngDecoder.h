// PNG through libpng, one page decoded on the first getImage: gray keeps
// its samples, palette images their palette, colour goes onto the 3-3-2
// palette. Interlaced images are read pass by pass without libpng's own
// deinterlacing, each pixel put in its place once, so that no full-size
// colour copy is made. A stream cut short leaves the rows read so far.
#pragma once

#include "libbase/UniquePtr.h"
#include "libimage/IndexedImageDecoder.h"
#include "libimage/PngDecoderImpl.h"

namespace tamrix {
namespace image {

class PngDecoder : public IndexedImageDecoder {
public:
    static bool isPngStream(const unsigned char* data, unsigned long size);
    // Null for data without the signature (no report) or a rejected header.
    // A page of more than maxPixels has no image.
    static PngDecoder* getDecoder(ImageErrorHandler& handler, const unsigned char* pngStream, unsigned long pngSize,
                                  std::uint64_t maxPixels = MAX_DECODED_PIXELS);

    ~PngDecoder() override;

    // IndexedImageDecoder
    ImageType getImageType() const override { return IMAGE_PNG; }
    const ImageInfo* getImageInfo() const override;
    bool switchToNextPage() override;
    IndexedImage* getImage() override;

private:
    PngDecoder(ImageErrorHandler& handler, PngDecoderImpl* impl, std::uint64_t maxPixels);
    IndexedImage* decodeImage();

    ImageErrorHandler& m_handler;
    base::UniquePtr<PngDecoderImpl> m_impl;
    base::UniquePtr<IndexedImage> m_image;
    bool m_decoded;
    const std::uint64_t m_maxPixels;
};

} // namespace image
} // namespace tamrix
