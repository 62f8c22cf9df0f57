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
// Work is counted in pixels' worth: one unit is about what a pixel of a
// small ordinary image costs to decode and walk (a few nanoseconds). The
// rows a decoder hands out are work done at one unit a pixel; what a
// decoder does beyond them, it reports as getExtraWork.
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
    // The work of one maximal image: its pixels, and a quarter more for
    // what an ordinary coding of that size may add to them (a baseline
    // JPEG with a restart marker after every MCU adds some 10%), so that
    // every image the dimension limits allow that is coded the ordinary
    // way still decodes. A progressive or multi-scan JPEG keeps a
    // coefficient buffer, which costs several times its pixels: a 4000 x
    // 3000 colour one of 10 scans (a camera's) is about 60 to 110 million,
    // while a gray one of 10000 x 8900 is over the limit.
    static constexpr std::uint64_t MAX_IMAGE_WORK = MAX_DECODED_PIXELS + MAX_DECODED_PIXELS / 4;

    // Null for data of no known format (no report) or a header the chosen
    // decoder rejects (reported). maxWork lowers MAX_DECODED_PIXELS for
    // the pixels and MAX_IMAGE_WORK for the work.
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
