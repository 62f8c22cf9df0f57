/*
 * Wraps libpng for one PNG held in memory. getDecoder checks the signature, then init creates the
 * libpng records, installs the read and error callbacks and reads the header into an ImageInfo.
 * decode later lets a PngProcessor choose transformations and hand out row buffers until it
 * returns null. The callbacks share the Reader cursor and the error handler given to libpng, and a
 * fatal error comes back through setjmp as a false result.
 */
#include "libimage/PngDecoderImpl.h"

#include "libbase/UniquePtr.h"
#include "libdebug/Assert.h"
#include "libimage/ImageReport.h"
#include "libimage/PngProcessor.h"

#include <cstring>

namespace tamrix {
namespace image {

namespace {

void pngReadData(png_structp png, png_bytep data, png_size_t length)
{
    PngDecoderImpl::Reader* reader = static_cast<PngDecoderImpl::Reader*>(png_get_io_ptr(png));
    // libpng asks for exactly length bytes, and having fewer left is fatal. png_error does not
    // return, so memcpy never reads past end.
    if (static_cast<png_size_t>(reader->end - reader->current) < length)
        png_error(png, "unexpected end of file");
    std::memcpy(data, reader->current, length);
    reader->current += length;
}

void pngErrorFn(png_structp png, png_const_charp message)
{
    ImageErrorHandler* handler = static_cast<ImageErrorHandler*>(png_get_error_ptr(png));
    TAMRIX_IMAGE_REPORT(*handler, ERR_DECODER, TYPE_FATAL, message);
    // libpng requires that a fatal error callback not return, so this jumps to the setjmp in init
    // or decode.
    png_longjmp(png, 1);
}

void pngWarningFn(png_structp png, png_const_charp message)
{
    ImageErrorHandler* handler = static_cast<ImageErrorHandler*>(png_get_error_ptr(png));
    // Warnings are only reported, and decoding goes on.
    TAMRIX_IMAGE_REPORT(*handler, ERR_DECODER, TYPE_WARNING, message);
}

} // namespace

bool PngDecoderImpl::isPngStream(const unsigned char* data, unsigned long size)
{
    return data && size >= PNG_SIGNATURE_SIZE && png_sig_cmp(data, 0, PNG_SIGNATURE_SIZE) == 0;
}

PngDecoderImpl* PngDecoderImpl::getDecoder(ImageErrorHandler& handler, const unsigned char* pngDataStream,
                                           unsigned long pngSize)
{
    TAMRIX_ASSERT(pngDataStream && pngSize);
    if (!isPngStream(pngDataStream, pngSize)) {
        TAMRIX_IMAGE_REPORT(handler, ERR_HEADER, TYPE_FATAL, "not a PNG file");
        return nullptr;
    }
    // If init fails, this holder destroys the half-built object, and its destructor frees
    // whichever libpng records exist.
    base::UniquePtr<PngDecoderImpl> impl(new PngDecoderImpl(handler, pngDataStream, pngSize));
    if (!impl->init())
        return nullptr;
    return impl.release();
}

PngDecoderImpl::PngDecoderImpl(ImageErrorHandler& handler, const unsigned char* data, unsigned long size)
    : m_handler(handler), m_png(nullptr), m_pngInfo(nullptr), m_reader{data, data + size, data}
{
}

PngDecoderImpl::~PngDecoderImpl()
{
    if (m_png)
        png_destroy_read_struct(&m_png, m_pngInfo ? &m_pngInfo : nullptr, nullptr);
}

bool PngDecoderImpl::init()
{
    m_png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &m_handler, pngErrorFn, pngWarningFn);
    if (!m_png) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
        return false;
    }
    m_pngInfo = png_create_info_struct(m_png);
    if (!m_pngInfo) {
        TAMRIX_IMAGE_REPORT(m_handler, ERR_OUT_OF_MEMORY, TYPE_FATAL);
        return false;
    }
    // This is the target for every libpng error during the header read. It is set after both
    // records exist and before the first read.
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    png_set_read_fn(m_png, &m_reader, pngReadData);
    png_read_info(m_png, m_pngInfo);

    const int colorType = png_get_color_type(m_png, m_pngInfo);
    m_info.pageCount = 1;
    m_info.width = png_get_image_width(m_png, m_pngInfo);
    m_info.height = png_get_image_height(m_png, m_pngInfo);
    // Channels times bit depth: 8-bit RGB gives 24, 16-bit RGBA gives 64 and an 8-bit palette
    // gives 8.
    m_info.bitsPerPixel =
        static_cast<std::uint32_t>(png_get_channels(m_png, m_pngInfo)) * png_get_bit_depth(m_png, m_pngInfo);
    m_info.isGrayscale = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    m_info.dataSize = static_cast<std::uint32_t>(m_reader.end - m_reader.start);
    m_info.interlaced = png_get_interlace_type(m_png, m_pngInfo) != PNG_INTERLACE_NONE;
    return true;
}

bool PngDecoderImpl::decode(PngProcessor& processor)
{
    // init's frame is gone, so errors during the row reads need a fresh jump target.
    // png_read_update_info inside the processor can also jump here.
    if (setjmp(png_jmpbuf(m_png)))
        return false;
    if (!processor.setDecompressParams(m_png, m_pngInfo, m_info))
        return false;
    // The processor decides how many rows are read, because libpng fills each buffer until a null
    // one comes back.
    for (unsigned char* row = processor.getFirstRow(); row; row = processor.getNextRow(row))
        png_read_row(m_png, row, nullptr);
    return true;
}

} // namespace image
} // namespace tamrix
