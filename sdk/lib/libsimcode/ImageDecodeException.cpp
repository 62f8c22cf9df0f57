/*
 * Passes the fixed message, with the file and line of the throw, to debug::Exception.
 */
#include "libsimcode/ImageDecodeException.h"

namespace tamrix {
namespace simcode {

ImageDecodeException::ImageDecodeException(const char* file, unsigned int line)
    : debug::Exception("Fail to decode the image", file, line)
{
}

} // namespace simcode
} // namespace tamrix
