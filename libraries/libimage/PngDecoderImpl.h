// The libpng state of one PNG stream, read from the caller's bytes. Fatal
// library errors (and a stream that ends early: "unexpected end of file")
// longjmp back to init or decode, which then fail; no exception crosses
// libpng, and no frame the jump leaves holds an object with a destructor.
// libpng's own limits (1.6: image size, chunk sizes and counts) stay set.
#pragma once

#include "libimage/ImageInfo.h"

#include <png.h>

namespace tamrix {
namespace image {

class ImageErrorHandler;
class PngProcessor;

class PngDecoderImpl {
public:
    static constexpr unsigned long PNG_SIGNATURE_SIZE = 8;

    static bool isPngStream(const unsigned char* data, unsigned long size);
    // Null after a report: no signature ("not a PNG file"), no memory for
    // the library records, or a header libpng refuses.
    static PngDecoderImpl* getDecoder(ImageErrorHandler& handler, const unsigned char* pngDataStream,
                                      unsigned long pngSize);

    ~PngDecoderImpl();
    PngDecoderImpl(const PngDecoderImpl&) = delete;
    PngDecoderImpl& operator=(const PngDecoderImpl&) = delete;

    const ImageInfo& getImageInfo() const { return m_info; }
    // True when every row was read.
    bool decode(PngProcessor& processor);

    struct Reader {
        const unsigned char* start;
        const unsigned char* end;
        const unsigned char* current;
    };

private:
    PngDecoderImpl(ImageErrorHandler& handler, const unsigned char* data, unsigned long size);
    bool init();

    ImageErrorHandler& m_handler;
    png_structp m_png;
    png_infop m_pngInfo;
    Reader m_reader;
    ImageInfo m_info;
};

} // namespace image
} // namespace tamrix
