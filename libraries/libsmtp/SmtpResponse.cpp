#include "libsmtp/SmtpResponse.h"

#include "libbase/Format.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tamrix {
namespace smtp {

namespace {

void checkCode(unsigned int code)
{
    if (code < 100 || code > 599)
        throw debug::Exception("Invalid smtp response code", __FILE__, __LINE__);
}

[[noreturn]] void tooLong(const char* item, unsigned int line)
{
    io::SizeExceeded e(__FILE__, line);
    e.setMessage("Size limit exceeded", item);
    throw e;
}

void removeLineEnds(std::string& text)
{
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) { return c == '\r' || c == '\n'; }),
               text.end());
}

// Cuts the text at every LF, keeping the piece after the last one even when
// it is empty, and drops every CR; the pieces go to the end of the list.
void toLines(const std::string& text, std::list<std::string>& lines)
{
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find('\n', start);
        std::string piece =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        piece.erase(std::remove(piece.begin(), piece.end(), '\r'), piece.end());
        lines.push_back(std::move(piece));
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

// The connection ended inside a reply: whatever was read of it says
// nothing about what the server did.
[[noreturn]] void prematureEof(unsigned int line)
{
    throw io::IoException("Premature EOF", __FILE__, line);
}

// The decimal code at the start of a reply line: digits only. The end of
// the input is Premature EOF, no digit MatchFailed "Number", a value beyond
// 32 bits ParseFailed "Number overflow"; leading zeros count against the
// line length.
unsigned int readCode(io::InputStream& stream, std::int64_t lineStart)
{
    std::uint64_t value = 0;
    bool digits = false;
    for (int c; (c = stream.peek()) >= '0' && c <= '9';) {
        stream.get();
        if (static_cast<std::size_t>(stream.tell() - lineStart) > SmtpResponse::MAX_LINE_LENGTH)
            tooLong("SMTP reply line", __LINE__);
        value = value * 10 + static_cast<unsigned int>(c - '0');
        if (value > std::numeric_limits<unsigned int>::max())
            throw io::ParseFailed("Number overflow", __FILE__, __LINE__);
        digits = true;
    }
    if (stream.peek() < 0)
        prematureEof(__LINE__);
    if (!digits)
        throw io::MatchFailed("Number", __FILE__, __LINE__);
    return static_cast<unsigned int>(value);
}

// Consumes the end of a line whose first byte (CR or LF) was just read: a
// CR takes the LF after it. A CR that the input ends behind may have lost
// its LF, so the line is not known to be whole.
void finishLineEnd(io::InputStream& stream, int first)
{
    if (first != '\r')
        return;
    const int next = stream.peek();
    if (next == '\n')
        stream.get();
    else if (next < 0)
        prematureEof(__LINE__);
}

// The text of a reply line up to its end, which is consumed; more than
// room bytes is SizeExceeded, the end of the input before the line end
// Premature EOF.
std::string readText(io::InputStream& stream, std::size_t room)
{
    std::string text;
    for (;;) {
        const int c = stream.peek();
        if (c < 0)
            prematureEof(__LINE__);
        stream.get();
        if (c == '\r' || c == '\n') {
            finishLineEnd(stream, c);
            return text;
        }
        if (text.size() == room)
            tooLong("SMTP reply line", __LINE__);
        text.push_back(static_cast<char>(c));
    }
}

} // namespace

SmtpResponse::SmtpResponse() : m_code(250), m_lines(1, "OK"), m_literal(false) {}

void SmtpResponse::swap(SmtpResponse& other)
{
    std::swap(m_code, other.m_code);
    m_lines.swap(other.m_lines);
    m_bindings.swap(other.m_bindings);
    std::swap(m_literal, other.m_literal);
}

void SmtpResponse::clear()
{
    SmtpResponse fresh;
    swap(fresh);
}

void SmtpResponse::setReply(unsigned int code, const std::list<std::string>& lines)
{
    checkCode(code);
    std::list<std::string> copy(lines);
    for (std::string& line : copy)
        removeLineEnds(line);
    m_code = code;
    m_lines.swap(copy);
    m_literal = false;
}

void SmtpResponse::setReply(unsigned int code, const std::string& text)
{
    checkCode(code);
    std::list<std::string> lines;
    toLines(text, lines);
    m_code = code;
    m_lines.swap(lines);
    m_literal = false;
}

std::string SmtpResponse::fill(const std::string& text) const
{
    if (m_literal || text.find('%') == std::string::npos)
        return text;
    base::basic_format<base::identity<std::string>> format(text);
    format.bindings() = m_bindings;
    return format.expand();
}

std::string SmtpResponse::message() const
{
    std::string joined;
    bool first = true;
    for (const std::string& line : m_lines) {
        if (!first)
            joined += "\r\n";
        joined += line;
        first = false;
    }
    return fill(joined);
}

void SmtpResponse::read(io::InputStream& stream)
{
    // Only the line end of a last line makes a reply: a connection cut
    // anywhere before it must not pass for an answer, least of all for the
    // 250 that takes a message.
    std::list<std::string> lines;
    unsigned int code = 0;
    for (;;) {
        if (lines.size() == MAX_LINES)
            tooLong("SMTP reply", __LINE__);
        const std::int64_t lineStart = stream.tell();
        code = readCode(stream, lineStart);
        const int separator = stream.get();
        if (separator == '\r' || separator == '\n') {
            finishLineEnd(stream, separator);
            lines.emplace_back();
            break;
        }
        const std::size_t used = static_cast<std::size_t>(stream.tell() - lineStart);
        if (used > MAX_LINE_LENGTH)
            tooLong("SMTP reply line", __LINE__);
        lines.push_back(readText(stream, MAX_LINE_LENGTH - used));
        if (separator == ' ')
            break;
    }
    clear();
    setReply(code, lines);
    m_literal = true;
}

io::OutputStream& operator<<(io::OutputStream& stream, const SmtpResponse& response)
{
    if (response.m_lines.empty()) {
        stream << response.m_code << "\r\n";
        stream.flush();
        return stream;
    }
    // Every line is filled before anything is written, so a malformed
    // template writes nothing.
    std::list<std::string> output;
    for (const std::string& line : response.m_lines)
        toLines(response.fill(line), output);
    const std::string code = std::to_string(response.m_code);
    for (auto it = output.begin(); it != output.end();) {
        const std::string& text = *it;
        ++it;
        stream << code << (it == output.end() ? ' ' : '-') << text << "\r\n";
    }
    stream.flush();
    return stream;
}

io::InputStream& operator>>(io::InputStream& stream, SmtpResponse& response)
{
    response.read(stream);
    return stream;
}

smtp_endl::~smtp_endl() = default;

void smtp_endl::print(io::OutputStream& stream) const
{
    stream << "\r\n";
    stream.flush();
}

} // namespace smtp
} // namespace tamrix
