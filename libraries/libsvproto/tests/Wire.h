// Helpers of the encoding tests: big-endian byte strings, writing a value
// into bytes, reading it back with a limit (and the count of bytes
// consumed), the debug text, and the message of what a read threw.
#pragma once

#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/StringStream.h"
#include "libsvproto/Serializable.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace svproto {
namespace test {

inline std::string be32(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xff));
    return bytes;
}

inline std::string be64(std::uint64_t value)
{
    return be32(static_cast<std::uint32_t>(value >> 32)) + be32(static_cast<std::uint32_t>(value));
}

// A string in its wire form.
inline std::string str(const std::string& text)
{
    return be32(static_cast<std::uint32_t>(text.size())) + text;
}

// A member of a record: tag and complete wire form.
inline std::string member(std::uint32_t tag, const std::string& wire)
{
    return be32(tag) + wire;
}

inline std::string u32(std::uint32_t value)
{
    return be32(4) + be32(value);
}

// A record body with its size header.
inline std::string record(const std::string& body)
{
    return be32(static_cast<std::uint32_t>(body.size())) + body;
}

template <class T>
std::string write(const T& value)
{
    io::StringStream out;
    Serializable::serialize(value, out.stream());
    return out.str();
}

template <class T>
std::string dumpOf(const T& value, unsigned int indent = 0)
{
    io::StringStream out;
    Serializable::dump(value, out.stream(), indent);
    return out.str();
}

// Reads the value from the bytes; returns the message of the io::IoException
// it threw, or "" on success. consumed receives the bytes read.
template <class T>
std::string read(T& value, const std::string& bytes, std::uint64_t limit = 0, std::int64_t* consumed = nullptr)
{
    io::MemoryDevice device(bytes);
    io::InputStream stream(device);
    std::string message;
    try {
        Serializable::deserialize(value, stream, limit);
    } catch (const io::IoException& e) {
        message = e.message();
    }
    if (consumed)
        *consumed = stream.tell();
    return message;
}

} // namespace test
} // namespace svproto
} // namespace tamrix
