// The similarity code of an image: decodes it page by page into 8-bit
// indexed images, hashes runs of palette indexes (without a border of up
// to 20 pixels a side) with Nilsimsa, and builds colour histograms that
// decide which pages describe the image. The result is an extended image
// code (ImageSimcodeCalculator).
//
// Throws ImageDecodeException "Fail to decode the image" for bytes of no
// known format or an unreadable header. An image outside the dimension
// limits, or whose single page cannot be decoded, gets no code (all zero)
// and no exception. Only the rows a page's data really filled are walked
// (a header may claim 10000 x 10000 pixels over a few bytes of data), so
// an image costs what it holds. Limits: the decoder's own bounds on its
// pixels and work over all pages, lowered to what is left of the mail's
// budget when one is given (pages past it have no image), and at most
// MAX_PAGES pages walked; later pages count as pages without image.
#pragma once

#include "libbase/UniquePtr.h"
#include "libsdkbase/Fingerprint.h"
#include "libsimcode/ImageDimensions.h"
#include "libsimcode/ImageFileType.h"

#include <cstdint>

namespace tamrix {
namespace image {
class IndexedImage;
class IndexedImageDecoder;
}
namespace sdkbase {
class MemoryManager;
}
namespace simcode {

class ImagePixelBudget;

class ImageSimcodeAlgorithm {
public:
    static constexpr unsigned int MAX_PAGES = 1024;

    // The scan's memory manager is taken for the converters' uniform
    // calling; the image library's pixels are bounded by its own limits.
    // The work the decoder really did (the rows its pages hold, and its
    // extra work) is charged to the budget, when there is one.
    ImageSimcodeAlgorithm(sdkbase::MemoryManager& memory, const void* data, unsigned long size,
                          const ImageDimensions& limits, ImagePixelBudget* budget = nullptr);
    ~ImageSimcodeAlgorithm();
    ImageSimcodeAlgorithm(const ImageSimcodeAlgorithm&) = delete;
    ImageSimcodeAlgorithm& operator=(const ImageSimcodeAlgorithm&) = delete;

    const sdkbase::Fingerprint& simcode() const { return m_code; }
    std::uint64_t simBytes() const { return m_simBytes; }
    // Width times height from the header, in pixels.
    std::uint64_t totalBytes() const { return m_totalBytes; }

    ImageFileType getImageType() const;
    std::uint32_t getImageWidth() const;
    std::uint32_t getImageHeight() const;
    std::uint32_t getPageCount() const;

private:
    void process();
    // The decoder's current page, its rows charged to the budget.
    image::IndexedImage* decodedPage();

    ImagePixelBudget* const m_budget;
    base::UniquePtr<image::IndexedImageDecoder> m_decoder;
    sdkbase::Fingerprint m_code;
    std::uint64_t m_simBytes;
    std::uint64_t m_totalBytes;
};

} // namespace simcode
} // namespace tamrix
