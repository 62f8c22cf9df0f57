// Fuzz target for the reader of the message after DATA: the first byte
// picks the piece size, the rest is what a client sends. The message the
// reader passes on must be exactly what RFC 5321 makes of the input (the
// data ends at the first CR LF "." CR LF, the start counting as after CR
// LF; a dot that starts a line is removed), no piece may exceed its size,
// and skipping must stop at the same place as reading.
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libsmtp/SmtpDataReader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The message and the length of input it takes; false when it never ends.
bool reference(const std::string& input, std::string& content, std::size_t& used)
{
    const std::string framed = "\r\n" + input;
    const std::string::size_type end = framed.find("\r\n.\r\n");
    if (end == std::string::npos)
        return false;
    const std::string raw = input.substr(0, end);
    bool lineStart = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (!(lineStart && raw[i] == '.'))
            content += raw[i];
        lineStart = raw[i] == '\n' && i > 0 && raw[i - 1] == '\r';
    }
    used = end + 3;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t capacity = 1 + data[0] % 64;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string expected;
    std::size_t used = 0;
    const bool ends = reference(input, expected, used);

    std::string content;
    bool ended = true;
    {
        io::MemoryDevice device(input);
        io::InputStream stream(device, 3 + data[0] % 13);
        SmtpDataReader reader(stream);
        std::vector<char> buffer(capacity);
        try {
            while (!reader.ended()) {
                const std::size_t n = reader.read(buffer.data(), capacity);
                require(n <= capacity);
                content.append(buffer.data(), n);
            }
        } catch (const io::IoException&) {
            ended = false;
        }
        require(ended == ends);
        if (ends) {
            require(content == expected);
            require(static_cast<std::size_t>(stream.tell()) == used);
        }
    }
    {
        io::MemoryDevice device(input);
        io::InputStream stream(device, 5);
        SmtpDataReader reader(stream);
        while (!reader.skip(1 + data[0] % 7) && !reader.eof()) {
        }
        require(reader.ended() == ends);
        if (ends)
            require(static_cast<std::size_t>(stream.tell()) == used);
    }
    return 0;
}
