/*
 * Implements the line-level parser elements that the resolver file grammars are built from. eol
 * and skip_line both finish with endLine, so they accept the same carriage-return and line-feed
 * forms and treat the end of input as a line end. The address and netmask elements first match the
 * text form, then build the value and turn the constructor's rejection into a MatchFailed, so
 * callers see a parse mismatch. readFile holds a file whole in memory, and parseText runs a
 * grammar over that text through a memory device.
 */
#include "libdns/Shims.h"

#include "libbase/StringTools.h"
#include "libdebug/Exception.h"
#include "libio/Copy.h"
#include "libio/File.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/Path.h"
#include "libio/posix/DiskFilesystem.h"
#include "libnet/Netmask.h"

#include <vector>

namespace tamrix {
namespace dns {

const skip_line_shim skip_line;
// A minimum of zero never fails and only consumes blanks; grammars that need a separator build
// their own hws_shim(1).
const hws_shim hws(0);
const eol_shim eol;

namespace {

bool isLineEnd(int c) { return c == '\r' || c == '\n'; }

// Carriage returns followed by a line feed or the end of input, or a line
// feed; then every line feed that follows. The end of input itself is a
// line end.
void endLine(io::InputStream& stream, const char* what)
{
    // A negative peek is the end of input, which counts as a line end. For example, "\r\r\n\n" is
    // consumed whole, while "\rx" throws after consuming the carriage return.
    int c = stream.peek();
    if (c < 0)
        return;
    if (c == '\r') {
        while (stream.peek() == '\r')
            stream.get();
        c = stream.peek();
        if (c < 0)
            return;
    }
    if (c != '\n')
        throw io::MatchFailed(what, __FILE__, __LINE__);
    while (stream.peek() == '\n')
        stream.get();
}

} // namespace

void hws_shim::parse(io::InputStream& stream) const
{
    std::uint64_t count = 0;
    for (int c = stream.peek(); c == ' ' || c == '\t'; c = stream.peek()) {
        stream.get();
        ++count;
    }
    // A shorter run fails only after its blanks are consumed; with minimum 1, an input with no
    // blank fails at once.
    if (count < m_minimum)
        throw io::MatchFailed("Horizontal whitespace", __FILE__, __LINE__);
}

void eol_shim::parse(io::InputStream& stream) const
{
    hws.parse(stream);
    // The comment stops before the line end, so endLine still sees the line end and consumes it.
    if (stream.peek() == '#') {
        for (int c = stream.peek(); c >= 0 && !isLineEnd(c); c = stream.peek())
            stream.get();
    }
    endLine(stream, "End of line");
}

void skip_line_shim::parse(io::InputStream& stream) const
{
    // Failing at the end of input stops a repetition of lines there instead of letting it match
    // nothing forever.
    if (stream.peek() < 0)
        throw io::MatchFailed("Line", __FILE__, __LINE__);
    for (int c = stream.peek(); c >= 0 && !isLineEnd(c); c = stream.peek())
        stream.get();
    endLine(stream, "Line");
}

void ipaddress_shim::parse(io::InputStream& stream) const
{
    std::string text;
    const io::input_shims::ipv4_address_literal ipv4(text);
    const io::input_shims::ipv6_address_literal ipv6(text);
    io::input_shims::alternate(ipv4, ipv6).parse(stream);
    try {
        // The literal shims check only the text form; the constructor's rejection becomes a
        // MatchFailed.
        m_target = net::IpAddress(text);
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("IP address", __FILE__, __LINE__);
    }
}

void netmask_shim::parse(io::InputStream& stream) const
{
    net::IpAddress address;
    ipaddress_shim(address).parse(stream);
    net::IpAddress mask;
    if (stream.peek() == '/') {
        stream.get();
        ipaddress_shim(mask).parse(stream);
    } else {
        const unsigned char first = address.data()[0];
        if ((first & 0x80) == 0)
            mask = CLASS_A_MASK;
        else if ((first & 0x40) == 0)
            mask = CLASS_B_MASK;
        else
            mask = CLASS_C_MASK;
    }
    try {
        m_target = net::Netmask(address, mask);
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("Netmask", __FILE__, __LINE__);
    }
}

std::string orderLetters(const std::vector<std::string>& words, const std::string& dnsWord,
                         const std::string& fileWord)
{
    std::string letters;
    for (const std::string& word : words) {
        const char letter =
            base::equalNoCase(word, dnsWord) ? 'b' : base::equalNoCase(word, fileWord) ? 'f' : '\0';
        // Unknown words give no letter and repeated letters are dropped, so "files dns files" with
        // dnsWord dns and fileWord files gives "fb".
        if (letter && letters.find(letter) == std::string::npos)
            letters.push_back(letter);
    }
    return letters;
}

std::string readFile(const std::string& path, std::size_t limit)
{
    const base::SharedPtr<io::File> file =
        io::DiskFilesystem::instance().openFile(io::Path(path), io::OpenMode(io::OPEN_READ), io::PERM_ALL_RO);
    std::string content;
    std::vector<char> block(64 * 1024);
    for (;;) {
        const std::size_t n = file->read(block.data(), block.size());
        if (n == 0)
            break;
        // The check is written as a subtraction because content never exceeds limit, so it cannot
        // wrap. With the 1 MiB limit, sixteen full 64 KiB blocks fit and any further byte throws.
        if (n > limit - content.size())
            throw io::IoException(path + ": file too large", __FILE__, __LINE__);
        content.append(block.data(), n);
    }
    return content;
}

std::uint64_t parseText(const std::string& text, const io::input_shim& shim)
{
    io::MemoryDevice device(text);
    // Sizing the stream to the whole text plus one keeps every position within reach of a rewind.
    io::InputStream stream(device, text.size() + 1, text.size() + 1);
    shim.parse(stream);
    // The stream position is the count of bytes the shim consumed.
    return static_cast<std::uint64_t>(stream.tell());
}

} // namespace dns
} // namespace tamrix
