/*
 * Maps errno values onto IoErrorCode and builds the IoException that carries the call name, the
 * system's error text and that code.
 */
#include "libio/posix/UnixIoException.h"

#include <cerrno>
#include <cstring>

namespace tamrix {
namespace io {

// Errors not listed give IO_ERROR_UNKNOWN. EMFILE, ENFILE, ENOMEM and ENOBUFS all give the same
// shortage code.
IoErrorCode UnixIoException::errorCode(int error)
{
    switch (error) {
    case ENOENT: return IO_ERROR_NOT_FOUND;
    case EACCES: return IO_ERROR_ACCESS_DENIED;
    case EEXIST: return IO_ERROR_EXISTS;
    case ENOTDIR: return IO_ERROR_NOT_DIRECTORY;
    case EISDIR: return IO_ERROR_IS_DIRECTORY;
    case ECONNABORTED: return IO_ERROR_CONNECTION_ABORTED;
    case ECONNRESET: return IO_ERROR_CONNECTION_RESET;
    case ENOTCONN: return IO_ERROR_NOT_CONNECTED;
    case ECONNREFUSED: return IO_ERROR_CONNECTION_REFUSED;
    case EMFILE:
    case ENFILE:
    case ENOMEM:
    case ENOBUFS: return IO_ERROR_RESOURCE_SHORTAGE;
    default: return IO_ERROR_UNKNOWN;
    }
}

IoException UnixIoException::fromErrno(const std::string& syscall, int error, const char* file,
                                       unsigned int line)
{
    // strerror_r is thread-safe; the GNU form may return a static text
    // instead of filling the buffer.
    char buffer[256];
    // Starts empty, so the buffer always holds a terminated string.
    buffer[0] = '\0';
    const char* text = strerror_r(error, buffer, sizeof(buffer));
    return IoException(syscall, text, errorCode(error), file, line);
}

} // namespace io
} // namespace tamrix
