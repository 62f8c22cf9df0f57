// The converter of GIF, JPEG and PNG parts: decodes the image through the
// image similarity code, keeps that code when it carries enough to be
// trusted (DYNAMIC_MIN_BITS_TO_TRUST_SIMCODE set bits and
// DYNAMIC_MIN_COLORS_TO_TRUST_SIMCODE colours), and offers the image's
// type, dimensions and sizes to the QRL rules. Bytes of no known image
// format, or an unreadable header, end the run quietly with nothing set;
// an image outside the DYNAMIC_*_IMAGE_* dimensions is not decoded, and
// gets its variables but no code, as does an image past the pixel budget
// of its mail, when the converter is given that budget. Sizes computed
// from a header (up to 65535 x 65535) are held in 64 bits and stored
// clamped to INT_MAX.
#pragma once

#include "libconverter/Converter.h"

namespace tamrix {
namespace simcode {
class ImagePixelBudget;
} // namespace simcode

namespace converter {

class ImageConverter : public Converter {
public:
    // Each image held to the image library's limits alone.
    ImageConverter();
    // The images of one mail: the budget outlives the converter.
    explicit ImageConverter(simcode::ImagePixelBudget& budget);
    ~ImageConverter() override;

    // converter::Converter
    void convert(const IoBuffer& input, ConverterResult& result) const override;

private:
    simcode::ImagePixelBudget* const m_budget;
};

} // namespace converter
} // namespace tamrix
