/*
 * Reads an image part with the image simcode algorithm and records what it finds. It adds a
 * similarity code when the code has enough set bits and colours. It also sets the type, sizes,
 * dimensions, page count, aspect ratio and compression as QRL variables. Size limits and trust
 * thresholds come from the dynamic variables, and the optional pixel budget is passed through to
 * the algorithm. An ImageDecodeException from the algorithm is caught and not reported.
 */
#include "libconverter/ImageConverter.h"

#include "libconverter/ConverterResult.h"
#include "libconverter/IoBuffer.h"
#include "libconverter/SizeVariable.h"
#include "libdebug/Assert.h"
#include "libsdkbase/DynamicVariables.h"
#include "libsdkbase/QrlVariables.h"
#include "libsimcode/ImageDecodeException.h"
#include "libsimcode/ImageSimDecorator.h"
#include "libsimcode/ImageSimcodeAlgorithm.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace converter {

namespace {

// Every file type besides these four maps to "unknown-ext2".
std::string imageSubtype(simcode::ImageFileType type)
{
    switch (type) {
    case simcode::FILE_GIF:
        return "gif-ext2";
    case simcode::FILE_PNG:
        return "png-ext2";
    case simcode::FILE_JPEG:
        return "jpeg-ext2";
    case simcode::FILE_BMP:
        return "bmp-ext2";
    default:
        return "unknown-ext2";
    }
}

} // namespace

// Without a budget, m_budget stays null and the algorithm receives null.
ImageConverter::ImageConverter() : Converter(CONVERTER_IMAGE), m_budget(nullptr) {}

// Keeps the budget's address, so the budget must outlive the converter.
ImageConverter::ImageConverter(simcode::ImagePixelBudget& budget) : Converter(CONVERTER_IMAGE), m_budget(&budget) {}

ImageConverter::~ImageConverter() = default;

void ImageConverter::convert(const IoBuffer& ioBuffer, ConverterResult& result) const
{
    // The algorithm is given the raw buffer, so a null buffer is a caller error.
    TAMRIX_ASSERT(ioBuffer.buffer() != 0);
    const sdkbase::DynamicVariableContainer& variables = dynamicVariables();
    // Passed in this order: maximum and minimum width, then maximum and minimum height.
    const simcode::ImageDimensions limits{variables.get(sdkbase::DYNAMIC_MAX_IMAGE_WIDTH),
                                          variables.get(sdkbase::DYNAMIC_MIN_IMAGE_WIDTH),
                                          variables.get(sdkbase::DYNAMIC_MAX_IMAGE_HEIGHT),
                                          variables.get(sdkbase::DYNAMIC_MIN_IMAGE_HEIGHT)};
    try {
        const simcode::ImageSimcodeAlgorithm algorithm(memoryManager(), ioBuffer.buffer(),
                                                       static_cast<unsigned long>(ioBuffer.bufferSize()), limits,
                                                       m_budget);
        const std::string type = "image";
        const std::string subtype = imageSubtype(algorithm.getImageType());

        const sdkbase::Fingerprint& code = algorithm.simcode();
        // Only codes the decorator recognises as image simcodes are checked; both thresholds must
        // be met, else no simcode is added, though the variables below are still set.
        if (simcode::ImageSimDecorator::isImageSimcode(code)) {
            const simcode::ImageSimDecorator decorator(code);
            if (decorator.nonZeroBits() >= variables.get(sdkbase::DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE) &&
                decorator.colors() >= variables.get(sdkbase::DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE))
                result.addSimcode(code);
        }

        const std::uint64_t width = algorithm.getImageWidth();
        const std::uint64_t height = algorithm.getImageHeight();
        const std::uint64_t fileSize = ioBuffer.bufferSize();
        // A percentage: 800 by 600 gives 133 after integer division; a zero height gives 0 instead
        // of dividing by zero.
        const std::uint64_t aspectRatio = height > 0 ? width * 100 / height : 0;
        // How many whole times the total bytes exceed the file: 1,440,000 from a 120,000-byte file
        // gives 12; a ratio below 1 gives 0, as does an empty file.
        const std::uint64_t compression = fileSize > 0 ? algorithm.totalBytes() / fileSize : 0;

        result.setQrlVariable(sdkbase::CONTENT_TYPE, type);
        result.setQrlVariable(sdkbase::CONTENT_SUBTYPE, subtype);
        result.setQrlVariable(sdkbase::FULL_SIZE, clampedSize(algorithm.totalBytes()));
        result.setQrlVariable(sdkbase::REPORTED_SIZE, clampedSize(algorithm.simBytes()));
        result.setQrlVariable(sdkbase::IMAGE_FILESIZE, clampedSize(fileSize));
        result.setQrlVariable(sdkbase::IMAGE_HEIGHT, clampedSize(height));
        result.setQrlVariable(sdkbase::IMAGE_WIDTH, clampedSize(width));
        result.setQrlVariable(sdkbase::IMAGE_PAGE_COUNT, clampedSize(algorithm.getPageCount()));
        result.setQrlVariable(sdkbase::IMAGE_ASPECT_RATIO, clampedSize(aspectRatio));
        result.setQrlVariable(sdkbase::IMAGE_COMPRESSION, clampedSize(compression));
    } catch (const simcode::ImageDecodeException&) {
        // No known image, or no readable header: nothing to say about it;
        // the binary converter still codes the part.
    }
}

} // namespace converter
} // namespace tamrix
