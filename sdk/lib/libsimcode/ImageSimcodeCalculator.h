// Builds an extended image similarity code: one Nilsimsa accumulator a
// page, their counters summed into bytes 0-23, then the image's facts in bytes
// 24-27, the marker "EXT" and the code type. Nothing here fails.
#pragma once

#include "libsdkbase/Fingerprint.h"
#include "libsimcode/ImageFileType.h"
#include "libsimcode/Nilsimsa.h"

#include <cstdint>
#include <utility>

namespace tamrix {
namespace simcode {

class ImageSimcodeCalculator {
public:
    explicit ImageSimcodeCalculator(ExtendedSimcodeType type);

    void consume(const void* data, unsigned long size);
    // Adds the current page to the running total and starts the next page
    // with an empty accumulator, so no trigram spans the border.
    void switchPage();

    void setImageFileType(ImageFileType type) { m_imageFileType = type; }
    void setColorDepth(int bitsPerPixel) { m_colorDepth = bitsPerPixel; }
    void setMultipage(bool multipage) { m_multipage = multipage; }
    void setColorSaturation(int saturation) { m_colorSaturation = saturation; }
    void setNumberOfUsedColors(int colors) { m_numberOfUsedColors = colors; }
    void setOriginalSize(std::uint64_t size) { m_originalSize = size; }

    // The code and the number of bytes fed into it.
    std::pair<sdkbase::Fingerprint, std::uint64_t> finish() const;

    // The code of a bits-per-pixel value (bits 4-6 of byte 27): 7 for any
    // depth without its own code.
    static int depthCode(int bitsPerPixel);

private:
    ExtendedSimcodeType m_codeType;
    ImageFileType m_imageFileType;
    int m_colorDepth;
    bool m_multipage;
    int m_colorSaturation;
    int m_numberOfUsedColors;
    std::uint64_t m_originalSize;
    // The pages before the current one, merged (merging is a counter sum).
    Nilsimsa m_total;
    Nilsimsa m_page;
};

} // namespace simcode
} // namespace tamrix
