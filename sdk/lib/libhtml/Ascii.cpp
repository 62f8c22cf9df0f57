/*
 * Case-blind comparisons of tag and attribute names: compareNoCase compares bytes after toLower,
 * as unsigned values, then the lengths, so "ab" sorts before "ABC"; equalNoCase compares lengths
 * first, then each lowered byte.
 */
#include "libhtml/Ascii.h"

#include <algorithm>

namespace tamrix {
namespace html {
namespace ascii {

int compareNoCase(const std::string& a, const std::string& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        // Taken as unsigned, bytes above 127 sort after every ASCII byte.
        const int d = static_cast<unsigned char>(toLower(a[i])) -
                      static_cast<unsigned char>(toLower(b[i]));
        if (d != 0)
            return d;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalNoCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (std::size_t i = 0; i < aLength; ++i)
        if (toLower(a[i]) != toLower(b[i]))
            return false;
    return true;
}

} // namespace ascii
} // namespace html
} // namespace tamrix
