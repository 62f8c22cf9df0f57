// Thrown when image bytes have no known format or no readable header.
#pragma once

#include "libdebug/Exception.h"

namespace tamrix {
namespace simcode {

class ImageDecodeException : public debug::Exception {
public:
    ImageDecodeException(const char* file, unsigned int line);
};

} // namespace simcode
} // namespace tamrix
