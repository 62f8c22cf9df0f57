/*
 * Reads back the facts that ImageSimcodeCalculator::finish packs into bytes 24 to 31. The
 * constructor first checks the extended marker and code type, so every accessor reads a code
 * already known to be an image code. A copy of the code is kept.
 */
#include "libsimcode/ImageSimDecorator.h"

#include "libdebug/Assert.h"
#include "libsimcode/ImageFileType.h"

namespace tamrix {
namespace simcode {

bool ImageSimDecorator::isImageSimcode(const sdkbase::Fingerprint& code)
{
    return code.isExtended() && (code[31] == EXTENDED_IMAGE_1 || code[31] == EXTENDED_IMAGE_2);
}

ImageSimDecorator::ImageSimDecorator(const sdkbase::Fingerprint& code) : m_code(code)
{
    if (!isImageSimcode(code))
        throw debug::InvalidArgumentException("not an image simcode", __FILE__, __LINE__);
}

int ImageSimDecorator::colorDepth() const
{
    static const int depths[] = {-1, 1, 4, 8, 16, 24, 32, -1};
    // This is the inverse of ImageSimcodeCalculator::depthCode on bits 4 to 6 of byte 27. Code 3
    // gives 8 bits, and codes 0 and 7 give -1.
    return depths[(m_code[27] >> 4) & 7];
}

int ImageSimDecorator::nonZeroBits() const
{
    int bits = 0;
    for (int i = 0; i < 24; ++i)
        bits += __builtin_popcount(m_code[i]);
    return bits;
}

std::string ImageSimDecorator::verboseType() const
{
    std::string text;
    switch (fileType()) {
    case FILE_GIF:
        text = "GIF";
        break;
    case FILE_PNG:
        text = "PNG";
        break;
    case FILE_JPEG:
        text = "JPEG";
        break;
    case FILE_BMP:
        text = "BMP";
        break;
    case FILE_ICO:
        text = "ICO";
        break;
    case FILE_PCX:
        text = "PCX";
        break;
    case FILE_TIFF:
        text = "TIFF";
        break;
    case FILE_XBM:
        text = "XBM";
        break;
    case FILE_OTHER:
        text = "other";
        break;
    default:
        // A file-type nibble outside the enum, such as 4, ends here.
        TAMRIX_FAIL("should not be reached");
    }
    const int depth = colorDepth();
    // A PNG with depth code 5 and bit 7 set reads "PNG 24 bit, multipage".
    text += depth < 0 ? " ? bit" : " " + std::to_string(depth) + " bit";
    if (multipage())
        text += ", multipage";
    return text;
}

} // namespace simcode
} // namespace tamrix
