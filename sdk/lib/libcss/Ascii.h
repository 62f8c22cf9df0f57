// The byte classes and the case mapping of the CSS library: those of the
// "C" locale, computed here rather than by the C library, so that a host
// program's locale (Latin-1, say) never turns bytes 128 to 255 into letters
// or blanks. Given a byte as an int (0 to 255; -1, the end of input, belongs
// to no class); produces a yes/no answer or a lower-cased byte. Nothing
// fails.
#pragma once

#include <string>

namespace tamrix {
namespace css {
namespace ascii {

inline bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

inline bool isAlpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isSpace(int c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline char toLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string lowercase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = toLower(c);
    return result;
}

} // namespace ascii
} // namespace css
} // namespace tamrix
