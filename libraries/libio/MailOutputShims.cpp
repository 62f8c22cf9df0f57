#include "libio/MailOutputShims.h"

#include "libdebug/Exception.h"
#include "libio/MailInputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace io {
namespace output_shims {

namespace {

void refuseLineBreaks(const std::string& text, const char* what)
{
    if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
        throw debug::InvalidArgumentException(std::string("CR, LF or NUL in ") + what, __FILE__,
                                              __LINE__);
}

void printQuoted(OutputStream& stream, const std::string& text)
{
    stream << '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            stream << '\\';
        stream << c;
    }
    stream << '"';
}

bool isDotAtom(const std::string& text)
{
    for (const char c : text)
        if (c != '.' && !input_shims::rfc2821_isatext(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

void rfc2821_quoted_string::print(OutputStream& stream) const
{
    refuseLineBreaks(m_text, "RFC 2821 quoted string");
    printQuoted(stream, m_text);
}

void rfc2821_path::print(OutputStream& stream) const
{
    refuseLineBreaks(m_localpart, "RFC 2821 path");
    refuseLineBreaks(m_domain, "RFC 2821 path");
    stream << '<';
    if (isDotAtom(m_localpart))
        stream << m_localpart;
    else
        printQuoted(stream, m_localpart);
    stream << '@' << m_domain << '>';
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
