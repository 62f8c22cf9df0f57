#include "libimage/ImageReport.h"

#include "libimage/ImageErrorHandler.h"

namespace tamrix {
namespace image {

void reportImageError(ImageErrorHandler& handler, ImgErr::ErrorId id, ImgErr::ErrorType type, const char* file,
                      unsigned int line, const char* message) noexcept
{
    try {
        const ImgErr error(id, type, file, line, message);
        handler.onError(error);
    } catch (...) {
        // A report that cannot be made (no memory for its text) or a handler
        // that throws must not unwind through the decoding library.
    }
}

} // namespace image
} // namespace tamrix
