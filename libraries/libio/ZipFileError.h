// The failure of an archive that is not a readable ZIP file. Given the
// source file and line; its message is "Zip file format error".
#pragma once

#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace io {

class ZipFileError : public IoException {
public:
    ZipFileError(const char* file, unsigned int line);

protected:
    ZipFileError(const std::string& message, const char* file, unsigned int line);
};

} // namespace io
} // namespace tamrix
