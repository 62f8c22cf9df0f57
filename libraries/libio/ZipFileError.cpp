/*
 * Builds the ZIP format failure as an IoException, with a fixed message or, for subclasses, their
 * own.
 */
#include "libio/ZipFileError.h"

namespace tamrix {
namespace io {

ZipFileError::ZipFileError(const char* file, unsigned int line)
    : IoException("Zip file format error", file, line)
{
}

ZipFileError::ZipFileError(const std::string& message, const char* file, unsigned int line)
    : IoException(message, file, line)
{
}

} // namespace io
} // namespace tamrix
