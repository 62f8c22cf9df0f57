// The byte classes of the HTML library (the "C" locale's, from libbase) and
// the case-blind comparisons of tag and attribute names built on them.
// Produces a yes/no answer or a three-way comparison. Nothing fails.
#pragma once

#include "libbase/Ascii.h"
#include "libbase/StringTools.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace html {
namespace ascii {

using base::ascii::isAlnum;
using base::ascii::isAlpha;
using base::ascii::isControl;
using base::ascii::isDigit;
using base::ascii::isHexDigit;
using base::ascii::isSpace;
using base::ascii::toLower;
using base::isAscii;

// Difference of the first unequal pair after toLower, else of the lengths.
int compareNoCase(const std::string& a, const std::string& b);
bool equalNoCase(const char* a, std::size_t aLength, const char* b, std::size_t bLength);

// The ordering of the maps keyed by tag or attribute name.
struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return compareNoCase(a, b) < 0;
    }
};

} // namespace ascii
} // namespace html
} // namespace tamrix
