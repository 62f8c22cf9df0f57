// Root of every failure thrown in the system: a message, the source file and
// the line of the place that raised it. Handlers that catch anything turn the
// current exception into a debug::Exception with rethrow(), what() or
// Exception::active(), so they can always rely on these three values.
#pragma once

#include <exception>
#include <string>

namespace tamrix {
namespace debug {

class Exception : public std::exception {
public:
    // The file is stored as a pointer: pass a string that lives for the whole
    // run (__FILE__ or another literal).
    Exception(const char* file, unsigned int line);
    Exception(const std::string& message, const char* file, unsigned int line);
    ~Exception() override;

    const std::string& message() const { return m_message; }
    const char* file() const { return m_file; }
    unsigned int line() const { return m_line; }
    const char* what() const noexcept override;

    void setMessage(const std::string& text);
    // Joins the texts with ": " between neighbours.
    void setMessage(const std::string& a, const std::string& b);
    void setMessage(const std::string& a, const std::string& b, const std::string& c);
    void setMessage(const std::string& a, const std::string& b, const std::string& c,
                    const std::string& d);

    // A plain copy of the exception being handled, after the conversion of
    // rethrow(); the dynamic class is not kept. Only inside a handler.
    static Exception active();

private:
    std::string m_what;
    std::string m_message;
    const char* m_file;
    unsigned int m_line;
};

class InvalidArgumentException : public Exception {
public:
    InvalidArgumentException(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

class OutOfRangeException : public Exception {
public:
    OutOfRangeException(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

// Thrown only by fail().
class AssertionFailed : public Exception {
public:
    AssertionFailed(const std::string& message, const char* file, unsigned int line)
        : Exception(message, file, line) {}
};

// The functions below are called only inside a handler.

// Rethrows the current exception as a debug::Exception: a debug::Exception
// unchanged, a standard exception with its text, anything else as
// "unknown error"; converted ones carry file "none" and line 0.
[[noreturn]] void rethrow();
// As rethrow(), with "<text>: " put in front of the message; the dynamic
// class, file and line are kept.
[[noreturn]] void rethrow(const std::string& text);
// The what() text of the converted current exception.
std::string what();

// Throws a new T built from the converted current exception.
template <class T>
[[noreturn]] void rethrow()
{
    try {
        rethrow();
    } catch (const Exception& e) {
        throw T(e.message(), e.file(), e.line());
    }
}

template <class T>
[[noreturn]] void rethrow(const std::string& text)
{
    try {
        rethrow<T>();
    } catch (Exception& e) {
        e.setMessage(text, e.message());
        throw;
    }
}

} // namespace debug
} // namespace tamrix
