// Printers of the Internet mail syntax: RFC 2821 quoted strings and paths
// and RFC 3461 xtext. Given references to the caller's strings. A value
// holding CR, LF or NUL is refused with debug::InvalidArgumentException
// before anything is printed, so a value from a peer cannot inject a header
// line or command. Stream failures pass through.
#pragma once

#include "libio/OutputShim.h"

#include <string>

namespace tamrix {
namespace io {
namespace output_shims {

// True when the text holds CR, LF or NUL: bytes that would end or cut short
// a command or header line.
bool hasLineBreakOrNul(const std::string& text);

// Throws debug::InvalidArgumentException "CR, LF or NUL in <what>" when the
// text holds one of them.
void refuseLineBreaks(const std::string& text, const char* what);

// A double quote, the text with a backslash before every double quote and
// backslash, a double quote.
class rfc2821_quoted_string : public output_shim {
public:
    explicit rfc2821_quoted_string(const std::string& text) : m_text(text) {}
    void print(OutputStream& stream) const override;

private:
    const std::string& m_text;
};

// "<", the local part (quoted unless it is a dot-atom: atext atoms joined by
// single dots), "@", the domain (a literal's content with a backslash before
// every byte that is not dtext), ">". A value that would not read back as
// the same local part and domain (bytes outside 32 to 126, a domain that is
// no domain name or valid address literal, local part and domain together
// over the path limit of 256 bytes) is refused with
// debug::InvalidArgumentException before anything is printed.
class rfc2821_path : public output_shim {
public:
    rfc2821_path(const std::string& localpart, const std::string& domain)
        : m_localpart(localpart), m_domain(domain) {}
    void print(OutputStream& stream) const override;

private:
    const std::string& m_localpart;
    const std::string& m_domain;
};

// Bytes 33 to 126 other than "+" and "=" as they are, every other byte as
// "+" and two upper-case hexadecimal digits.
class rfc3461_xtext : public output_shim {
public:
    explicit rfc3461_xtext(const std::string& text) : m_text(text) {}
    void print(OutputStream& stream) const override;

private:
    const std::string& m_text;
};

} // namespace output_shims
} // namespace io
} // namespace tamrix
