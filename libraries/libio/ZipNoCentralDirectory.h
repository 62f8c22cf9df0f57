// The failure of a ZIP archive listed by its central directory when no
// usable end-of-central-directory record is found. Given the source file
// and line; its message is "Failed to locate central directory in zip file".
#pragma once

#include "libio/ZipFileError.h"

namespace tamrix {
namespace io {

class ZipNoCentralDirectory : public ZipFileError {
public:
    ZipNoCentralDirectory(const char* file, unsigned int line);
};

} // namespace io
} // namespace tamrix
