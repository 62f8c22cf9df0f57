/*
 * Builds the I/O and parse exceptions. Without a syscall name and error code, an exception records
 * "unknown" and IO_ERROR_UNKNOWN.
 */
#include "libio/IoException.h"

namespace tamrix {
namespace io {

IoException::IoException(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line), m_syscall("unknown"), m_errorcode(IO_ERROR_UNKNOWN)
{
}

IoException::IoException(const char* file, unsigned int line)
    : debug::Exception(file, line), m_syscall("unknown"), m_errorcode(IO_ERROR_UNKNOWN)
{
}

IoException::IoException(const std::string& syscall, const std::string& message, IoErrorCode code,
                         const char* file, unsigned int line)
    : debug::Exception(file, line), m_syscall(syscall), m_errorcode(code)
{
    // The base class gets no message; the message is composed here from the syscall and message.
    setMessage(syscall, message);
}

IoException::~IoException() = default;

// expected() keeps the bare item while the message adds the suffix, so "@" gives "@ expected".
MatchFailed::MatchFailed(const std::string& expected, const char* file, unsigned int line)
    : ParseFailed(expected + " expected", file, line), m_expected(expected)
{
}

MatchFailed::~MatchFailed() = default;

} // namespace io
} // namespace tamrix
