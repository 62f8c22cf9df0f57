// Fuzz target for the DATA encoder: the input (its first byte chooses where
// the rest is cut in two) is message text in any shape. On the wire every
// line must end in CR LF, no line may be a lone "." (which would end the
// data early), and undoing the dot-stuffing must give the text with its
// line ends made CR LF and a last line end added. The count is the wire
// size without the doubled dots.
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libsmtp/SmtpDataEncoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// CR LF, lone CR and lone LF as CR LF; a last line end added.
std::string normalized(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (text[i] == '\n') {
            out += "\r\n";
        } else {
            out += text[i];
        }
    }
    if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\r\n") != 0))
        out += "\r\n";
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t cut = text.empty() ? 0 : data[0] % (text.size() + 1);

    std::string wire;
    std::uint64_t counted = 0;
    {
        io::StringDevice device(wire, io::OpenMode(io::OPEN_WRITE));
        io::OutputStream out(device);
        SmtpDataEncoder encoder(out);
        counted += encoder.write(text.data(), cut);
        counted += encoder.write(text.data() + cut, text.size() - cut);
        counted += encoder.endLine();
        require(encoder.atLineStart());
        out.flush();
    }

    std::string unstuffed;
    std::size_t dots = 0;
    std::size_t start = 0;
    while (start < wire.size()) {
        const std::size_t end = wire.find("\r\n", start);
        require(end != std::string::npos);
        std::string line = wire.substr(start, end - start);
        require(line.find_first_of("\r\n") == std::string::npos);
        require(line != ".");
        if (!line.empty() && line[0] == '.') {
            line.erase(0, 1);
            ++dots;
        }
        unstuffed += line + "\r\n";
        start = end + 2;
    }
    require(unstuffed == normalized(text));
    require(counted == wire.size() - dots);
    return 0;
}
