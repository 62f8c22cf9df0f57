// Failures of devices, files, streams and parsers. IoException carries the
// name of the failed system call and a coarse error code; the parse family
// steers the shim grammars: MatchFailed is a recoverable mismatch (an
// enclosing choice may rewind and try another alternative), every other
// ParseFailed ends the parse.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace io {

enum IoErrorCode {
    IO_ERROR_UNKNOWN = 0,
    IO_ERROR_ACCESS_DENIED = 1,
    IO_ERROR_CONNECTION_ABORTED = 2,
    IO_ERROR_CONNECTION_REFUSED = 3,
    IO_ERROR_CONNECTION_RESET = 4,
    IO_ERROR_NOT_CONNECTED = 5,
    IO_ERROR_EXISTS = 6,
    IO_ERROR_NOT_FOUND = 7,
    IO_ERROR_IS_DIRECTORY = 8,
    IO_ERROR_NOT_DIRECTORY = 9,
    // Out of descriptors or memory (EMFILE, ENFILE, ENOMEM, ENOBUFS).
    IO_ERROR_RESOURCE_SHORTAGE = 10
};

class IoException : public debug::Exception {
public:
    IoException(const std::string& message, const char* file, unsigned int line);
    IoException(const char* file, unsigned int line);
    // The message becomes "<syscall>: <message>".
    IoException(const std::string& syscall, const std::string& message, IoErrorCode code,
                const char* file, unsigned int line);
    ~IoException() override;

    const std::string& syscall() const { return m_syscall; }
    IoErrorCode errorcode() const { return m_errorcode; }

private:
    std::string m_syscall;
    IoErrorCode m_errorcode;
};

// The input is wrong; ends the parse.
class ParseFailed : public IoException {
public:
    ParseFailed(const std::string& message, const char* file, unsigned int line)
        : IoException(message, file, line) {}
};

// The alternative being tried does not match here; the message is the
// expected item followed by " expected".
class MatchFailed : public ParseFailed {
public:
    MatchFailed(const std::string& expected, const char* file, unsigned int line);
    ~MatchFailed() override;

    const std::string& expected() const { return m_expected; }

private:
    std::string m_expected;
};

// Given its message with setMessage("Size limit exceeded", item).
class SizeExceeded : public ParseFailed {
public:
    SizeExceeded(const char* file, unsigned int line) : ParseFailed(std::string(), file, line) {}
};

class RewindFailed : public IoException {
public:
    RewindFailed(const std::string& message, const char* file, unsigned int line)
        : IoException(message, file, line) {}
};

class PathFailed : public IoException {
public:
    PathFailed(const std::string& message, const char* file, unsigned int line)
        : IoException(message, file, line) {}
};

} // namespace io
} // namespace tamrix
