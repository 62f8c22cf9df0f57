// The converter of everything that is neither text nor HTML (and of images,
// beside the image converter): a similarity code over the raw bytes but
// 0x00 and 0xFF, FULL_SIZE (bytes read) and REPORTED_SIZE (bytes hashed).
// The content is streamed from its device through one fixed chunk, so a
// part is never copied into memory whatever its size. Read failures of the
// device propagate.
#pragma once

#include "libconverter/Converter.h"

#include <cstddef>

namespace tamrix {
namespace converter {

class BinaryConverter : public Converter {
public:
    // The most bytes one read asks of the device.
    static constexpr std::size_t CHUNK_SIZE = 1024;

    BinaryConverter();
    ~BinaryConverter() override;

    // converter::Converter
    void convert(const IoBuffer& input, ConverterResult& result) const override;
};

} // namespace converter
} // namespace tamrix
