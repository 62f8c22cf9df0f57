// Sends one report to a handler. Never throws: decoders report from inside
// libjpeg and libpng callbacks, which no exception may cross, and a
// longjmp may follow at once, so the record lives in this call alone.
#pragma once

#include "libimage/ImgErr.h"

namespace tamrix {
namespace image {

class ImageErrorHandler;

void reportImageError(ImageErrorHandler& handler, ImgErr::ErrorId id, ImgErr::ErrorType type, const char* file,
                      unsigned int line, const char* message = nullptr) noexcept;

} // namespace image
} // namespace tamrix

#define TAMRIX_IMAGE_REPORT(handler, id, type, ...)                                                   \
    ::tamrix::image::reportImageError((handler), ::tamrix::image::ImgErr::id, ::tamrix::image::ImgErr::type, \
                                      __FILE__, __LINE__, ##__VA_ARGS__)
