/*
 * Passes its fixed message, with the caller's file and line, to the protected ZipFileError
 * constructor.
 */
#include "libio/ZipNoCentralDirectory.h"

namespace tamrix {
namespace io {

ZipNoCentralDirectory::ZipNoCentralDirectory(const char* file, unsigned int line)
    : ZipFileError("Failed to locate central directory in zip file", file, line)
{
}

} // namespace io
} // namespace tamrix
