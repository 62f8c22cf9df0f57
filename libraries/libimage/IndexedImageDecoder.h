// The decoders of GIF, PNG and JPEG data in memory, page by page, each page
// reduced to an 8-bit IndexedImage: gray images keep their samples over the
// identity map, palette PNGs and GIF frames their own palettes, every other
// colour image goes onto the fixed 3-3-2 palette.
//
// Calling order: getDecoder (the header is read, getImageInfo valid at
// once), then for each page getImage and switchToNextPage, then
// releaseDecoder. An image handed out stays the decoder's until the next
// page or the decoder's end. The stream is never copied: it must outlive
// the decoder.
//
// Limits, so that a crafted file costs bounded memory and time: no page
// over Image::MAX_WIDTH x MAX_HEIGHT, and at most MAX_DECODED_PIXELS
// decoded over all pages of one stream (or fewer, when the caller has a
// budget of its own over several streams), each page checked against the
// rest of that budget from its header before any allocation; a page past
// it has no image. A JPEG is held to its decoding work as well, scans and
// coefficient buffer counted in (JpegDecoderImpl), at most MAX_IMAGE_WORK
// or the caller's lower limit. Problems go to the ImageErrorHandler;
// nothing here throws on bad input.
//
// Work is counted in units of about 3 ns of CPU in the default build, what
// libjpeg takes for a pixel of a small ordinary image. The rows a decoder
// hands out are work done at PIXEL_WORK a pixel; what a decoder does
// beyond them, it reports as getExtraWork.
#pragma once

#include "libbase/Virtual.h"

#include <cstdint>

namespace tamrix {
namespace image {

class ImageErrorHandler;
class IndexedImage;
struct ImageInfo;

class IndexedImageDecoder : public base::Virtual {
public:
    enum ImageType { IMAGE_JPEG = 1, IMAGE_PNG = 2, IMAGE_GIF = 3 };

    // One maximal page: a stream of many pages decodes no more in total.
    static constexpr std::uint64_t MAX_DECODED_PIXELS = 100000000;
    // The work of one pixel handed out: decoding it, and walking it into
    // the similarity code, whose trigram count costs about as much as the
    // costliest decoder's share. Measured over images of alternating
    // pixels (every group of pixels is counted), the costliest kind: about
    // 16 ns a pixel for a 1-bit PNG, 18 to 20 ns for a GIF, decoding
    // included.
    static constexpr std::uint64_t PIXEL_WORK = 6;
    // The work one image may cost, and one mail's images together (the
    // scan's budget): a bound in time, some 0.4 s of CPU in the default
    // build, so that a mail of a few kilobytes cannot hold a scanning thread
    // for longer than about half a second, whatever its images claim. It
    // holds the photographs mail carries: a 4000 x 3000 colour progressive
    // JPEG of 10 scans (a camera's or a web tool's, about 113 million with
    // its coefficient buffer) and any ordinary image of up to 20 million
    // pixels. A larger image, allowed by the dimension limits, keeps the
    // facts of its header but gets no code, like any image past the budget.
    static constexpr std::uint64_t MAX_IMAGE_WORK = 125000000;

    // Null for data of no known format (no report) or a header the chosen
    // decoder rejects (reported). maxWork lowers MAX_IMAGE_WORK for the
    // work, and the pixels to what it pays for (maxWork / PIXEL_WORK, at
    // most MAX_DECODED_PIXELS).
    static IndexedImageDecoder* getDecoder(ImageErrorHandler& handler, const unsigned char* data, unsigned long size,
                                           std::uint64_t maxWork = MAX_IMAGE_WORK);
    static void releaseDecoder(IndexedImageDecoder* decoder);

    virtual ImageType getImageType() const = 0;
    virtual const ImageInfo* getImageInfo() const = 0;
    // False when there is no further page.
    virtual bool switchToNextPage() = 0;
    // The current page's image, decoded on the first call; null when it
    // cannot be made.
    virtual IndexedImage* getImage() = 0;
    // The work done so far beyond the rows of the images handed out (rows
    // dropped for a work limit included); none for decoders whose work
    // follows their rows.
    virtual std::uint64_t getExtraWork() const { return 0; }

protected:
    // False, after an ERR_TOO_LARGE_DIMENSIONS / TYPE_ERROR report, when a
    // page within Image::MAX_WIDTH x MAX_HEIGHT has more pixels than are
    // left; a larger page is left to the image's own check.
    static bool pageFits(ImageErrorHandler& handler, std::int64_t width, std::int64_t height, std::uint64_t left);
};

} // namespace image
} // namespace tamrix
