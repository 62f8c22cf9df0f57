// The kind of a converter and of the converter results it makes; a MIME
// part's own node in the result tree has the kind CONVERTER_MIME, which no
// converter has.
#pragma once

#include <cstdint>

namespace tamrix {
namespace converter {

enum ConverterType : std::int32_t {
    CONVERTER_MIME = 0,
    CONVERTER_PLAIN_TEXT = 1,
    CONVERTER_HTML = 2,
    CONVERTER_BINARY = 3,
    CONVERTER_IMAGE = 4,
};

} // namespace converter
} // namespace tamrix
