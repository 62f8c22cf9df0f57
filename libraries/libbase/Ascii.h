// Byte classes and case mapping of the "C" locale, computed here rather than
// by the C library, so that a host program's locale (Latin-1, say) never
// turns bytes 128 to 255 into letters or blanks. Given a byte as an int (0 to
// 255; anything else, such as -1 for the end of input, belongs to no class);
// produces a yes/no answer, a case-mapped byte or a lower-cased text.
// Nothing fails.
#pragma once

#include <string>

namespace tamrix {
namespace base {
namespace ascii {

inline bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool isAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isAlnum(int c)
{
    return isDigit(c) || isAlpha(c);
}

inline bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The 32 printable bytes that are neither letters nor digits: 33 to 47, 58
// to 64, 91 to 96 and 123 to 126.
inline bool isPunct(int c)
{
    return c > ' ' && c < 0x7F && !isAlnum(c);
}

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// 0x00 to 0x1F and 0x7F.
inline bool isControl(int c)
{
    return (c >= 0 && c < 0x20) || c == 0x7F;
}

inline char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char toUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string lowercase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = toLower(c);
    return result;
}

} // namespace ascii
} // namespace base
} // namespace tamrix
