/*
 * Stores the message and source position of a failure and converts the exception being handled
 * into a debug::Exception, which rethrow(), what(), rethrow(text) and active() all build on.
 */
#include "libdebug/Exception.h"

namespace tamrix {
namespace debug {

Exception::Exception(const char* file, unsigned int line)
    : m_file(file), m_line(line)
{
}

Exception::Exception(const std::string& message, const char* file, unsigned int line)
    : m_file(file), m_line(line)
{
    setMessage(message);
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    return m_what.c_str();
}

void Exception::setMessage(const std::string& text)
{
    m_message = text;
    // what() returns m_what's buffer, so both fields change together.
    m_what = m_message;
}

void Exception::setMessage(const std::string& a, const std::string& b)
{
    setMessage(a + ": " + b);
}

void Exception::setMessage(const std::string& a, const std::string& b, const std::string& c)
{
    // The overloads nest, so ("a", "b", "c", "d") becomes "a: b: c: d".
    setMessage(a, b + ": " + c);
}

void Exception::setMessage(const std::string& a, const std::string& b, const std::string& c,
                           const std::string& d)
{
    setMessage(a, b, c + ": " + d);
}

Exception Exception::active()
{
    try {
        rethrow();
    } catch (const Exception& e) {
        // A new plain Exception is built, so the dynamic class of the handled exception is dropped
        // while its fields are copied.
        Exception copy(e.m_file, e.m_line);
        copy.m_message = e.m_message;
        copy.m_what = e.m_what;
        return copy;
    }
}

void rethrow()
{
    try {
        throw;
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(e.what(), "none", 0);
    } catch (...) {
        throw Exception("unknown error", "none", 0);
    }
}

void rethrow(const std::string& text)
{
    try {
        rethrow();
    } catch (Exception& e) {
        // The caught object is changed by reference and rethrown as it is, keeping its class, file
        // and line.
        e.setMessage(text, e.message());
        throw;
    }
}

std::string what()
{
    try {
        rethrow();
    } catch (const Exception& e) {
        return e.what();
    }
}

} // namespace debug
} // namespace tamrix
