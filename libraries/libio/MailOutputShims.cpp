#include "libio/MailOutputShims.h"

#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailInputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace io {
namespace output_shims {

bool hasLineBreakOrNul(const std::string& text)
{
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
}

void refuseLineBreaks(const std::string& text, const char* what)
{
    if (hasLineBreakOrNul(text))
        throw debug::InvalidArgumentException(std::string("CR, LF or NUL in ") + what, __FILE__,
                                              __LINE__);
}

namespace {

void appendQuoted(std::string& out, const std::string& text)
{
    out.push_back('"');
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}

// Atoms of atext separated by single dots: no empty atom, so neither a dot
// at either end, nor two in a row, nor the empty text.
bool isDotAtom(const std::string& text)
{
    if (text.empty() || text.front() == '.' || text.back() == '.')
        return false;
    char previous = 0;
    for (const char c : text) {
        if (c == '.' ? previous == '.' : !input_shims::rfc2821_isatext(static_cast<unsigned char>(c)))
            return false;
        previous = c;
    }
    return true;
}

// A domain as the reader stores it: a literal gets a backslash before every
// byte of its content that is not dtext, so that it reads back unchanged.
void appendDomain(std::string& out, const std::string& domain)
{
    if (domain.size() < 2 || domain.front() != '[' || domain.back() != ']') {
        out += domain;
        return;
    }
    out.push_back('[');
    for (std::size_t i = 1; i + 1 < domain.size(); ++i) {
        if (!input_shims::rfc2821_isdtext(static_cast<unsigned char>(domain[i])))
            out.push_back('\\');
        out.push_back(domain[i]);
    }
    out.push_back(']');
}

// Whether the path text reads back, as a whole and within the path's size
// limit, to the same local part and domain: a path printed longer than a
// reader takes could never be sent on.
bool readsBack(const std::string& path, const std::string& localpart, const std::string& domain)
{
    MemoryDevice device(path);
    InputStream stream(device);
    std::string readLocalpart, readDomain;
    try {
        input_shims::rfc2821_path(readLocalpart, readDomain, input_shims::RFC2821_PATH_LIMIT).parse(stream);
    } catch (const ParseFailed&) {
        return false;
    }
    return stream.tell() == static_cast<std::int64_t>(path.size()) && readLocalpart == localpart &&
           readDomain == domain;
}

} // namespace

void rfc2821_quoted_string::print(OutputStream& stream) const
{
    refuseLineBreaks(m_text, "RFC 2821 quoted string");
    std::string text;
    appendQuoted(text, m_text);
    stream << text;
}

void rfc2821_path::print(OutputStream& stream) const
{
    refuseLineBreaks(m_localpart, "RFC 2821 path");
    refuseLineBreaks(m_domain, "RFC 2821 path");
    std::string path("<");
    if (isDotAtom(m_localpart))
        path += m_localpart;
    else
        appendQuoted(path, m_localpart);
    path.push_back('@');
    appendDomain(path, m_domain);
    path.push_back('>');
    if (!readsBack(path, m_localpart, m_domain))
        throw debug::InvalidArgumentException("unprintable value in RFC 2821 path", __FILE__,
                                              __LINE__);
    stream << path;
}

void rfc3461_xtext::print(OutputStream& stream) const
{
    refuseLineBreaks(m_text, "RFC 3461 xtext");
    static const char digits[] = "0123456789ABCDEF";
    for (const char c : m_text) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b >= 33 && b <= 126 && b != '+' && b != '=') {
            stream << c;
        } else {
            stream << '+' << digits[b >> 4] << digits[b & 15];
        }
    }
}

} // namespace output_shims
} // namespace io
} // namespace tamrix
