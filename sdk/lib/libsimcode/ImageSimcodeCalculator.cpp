/*
 * Hashes each page into its own Nilsimsa accumulator and merges each finished page into a running
 * total. On finish it lays the image facts over bytes 24 to 31 of the merged code. The setters may
 * be called in any order before finish.
 */
#include "libsimcode/ImageSimcodeCalculator.h"

#include <algorithm>

namespace tamrix {
namespace simcode {

namespace {

std::uint8_t clampByte(std::uint64_t value)
{
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(value, 255));
}

} // namespace

ImageSimcodeCalculator::ImageSimcodeCalculator(ExtendedSimcodeType type)
    : m_codeType(type), m_imageFileType(FILE_OTHER), m_colorDepth(0), m_multipage(false), m_colorSaturation(0),
      m_numberOfUsedColors(0), m_originalSize(0)
{
}

void ImageSimcodeCalculator::consume(const void* data, unsigned long size)
{
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
    for (unsigned long i = 0; i < size; ++i)
        m_page.feed(bytes[i]);
}

void ImageSimcodeCalculator::switchPage()
{
    m_total.merge(m_page);
    // A fresh accumulator means the next page's first bytes form no trigram with this page's last.
    m_page = Nilsimsa();
}

int ImageSimcodeCalculator::depthCode(int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 1:
        return 1;
    case 4:
        return 2;
    case 8:
        return 3;
    case 16:
        return 4;
    case 24:
        return 5;
    case 32:
        return 6;
    default:
        return 7;
    }
}

std::pair<sdkbase::Fingerprint, std::uint64_t> ImageSimcodeCalculator::finish() const
{
    // The merge goes into a copy, so the current page counts without a switchPage call and finish
    // leaves the state unchanged.
    Nilsimsa merged = m_total;
    merged.merge(m_page);
    sdkbase::Fingerprint code = merged.simcode();
    const std::uint64_t fed = merged.inputSize();
    // This is pixels per hashed byte, capped at 255: 640 x 480 = 307200 pixels over 2000 bytes
    // gives 153. With nothing fed, the divisor is 1.
    code[24] = clampByte(m_originalSize / std::max<std::uint64_t>(fed, 1));
    code[25] = clampByte(static_cast<std::uint64_t>(std::max(m_numberOfUsedColors, 0)));
    code[26] = clampByte(static_cast<std::uint64_t>(std::max(m_colorSaturation, 0)));
    // A multipage 8-bit PNG packs as 0x80 | 3<<4 | 2 = 0xB2.
    code[27] = static_cast<std::uint8_t>((m_multipage ? 0x80 : 0) | (depthCode(m_colorDepth) << 4) |
                                         (static_cast<int>(m_imageFileType) & 0x0F));
    code[28] = 'E';
    code[29] = 'X';
    code[30] = 'T';
    code[31] = static_cast<std::uint8_t>(m_codeType);
    return std::make_pair(code, fed);
}

} // namespace simcode
} // namespace tamrix
