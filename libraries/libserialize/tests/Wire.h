// Helpers of the tests that handle bytes of the tagged serialisation, shared
// with the velocitor tests: hexadecimal texts ("CC 04 01 81") to bytes and
// back, an input stream over bytes that reports how much was consumed, the
// bytes an output-stream writer produced, and the class and message of what
// a call threw ("SizeLimitExceeded: Size limit exceeded: string").
#pragma once

#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringStream.h"
#include "libserialize/ErrorResponse.h"
#include "libserialize/FatalResponse.h"
#include "libserialize/OutOfRange.h"
#include "libserialize/PrematureEndOfFile.h"
#include "libserialize/SerializeError.h"
#include "libserialize/SizeLimitExceeded.h"
#include "libserialize/UnexpectedId.h"

#include <cctype>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace tamrix {
namespace serialize {
namespace test {

// "0A 01" or "0a01" to bytes; blanks are ignored.
inline std::string bytes(const std::string& hex)
{
    std::string digits;
    for (char c : hex)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    if (digits.size() % 2 != 0)
        throw std::invalid_argument("odd hex text: " + hex);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

// Upper-case pairs separated by blanks.
inline std::string hex(const std::string& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : data) {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// An input stream over a copy of the bytes.
class Input {
public:
    explicit Input(const std::string& data) : m_data(data), m_device(m_data), m_stream(m_device) {}
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    io::InputStream& stream() { return m_stream; }
    std::uint64_t consumed() const { return static_cast<std::uint64_t>(m_stream.tell()); }

private:
    std::string m_data;
    io::MemoryDevice m_device;
    io::InputStream m_stream;
};

// The bytes the writer printed.
template <class F>
std::string written(F writer)
{
    io::StringStream out;
    writer(out.stream());
    return out.str();
}

// The class and message of the exception the call threw, or "none".
template <class F>
std::string failureOf(F call)
{
    try {
        call();
    } catch (const SizeLimitExceeded& e) {
        return "SizeLimitExceeded: " + e.message();
    } catch (const PrematureEndOfFile& e) {
        return "PrematureEndOfFile: " + e.message();
    } catch (const OutOfRange& e) {
        return "OutOfRange: " + e.message();
    } catch (const UnexpectedId& e) {
        return "UnexpectedId: " + e.message();
    } catch (const SerializeError& e) {
        return "SerializeError: " + e.message();
    } catch (const ErrorResponse& e) {
        return "ErrorResponse: " + e.message();
    } catch (const FatalResponse& e) {
        return "FatalResponse: " + e.message();
    } catch (const io::ParseFailed& e) {
        return "ParseFailed: " + e.message();
    } catch (const io::IoException& e) {
        return "IoException: " + e.message();
    } catch (const debug::OutOfRangeException& e) {
        return "debug::OutOfRangeException: " + e.message();
    } catch (const debug::AssertionFailed& e) {
        return "AssertionFailed: " + e.message();
    } catch (const debug::Exception& e) {
        return "Exception: " + e.message();
    }
    return "none";
}

} // namespace test
} // namespace serialize
} // namespace tamrix
