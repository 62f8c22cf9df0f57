// Turns a failed POSIX call into the IoException the caller throws: the
// message is "<call>: <strerror text>", the error code is derived from errno.
#pragma once

#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace io {

class UnixIoException {
public:
    static IoException fromErrno(const std::string& syscall, int error, const char* file,
                                 unsigned int line);
    static IoErrorCode errorCode(int error);
};

} // namespace io
} // namespace tamrix
