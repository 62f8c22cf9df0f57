// Single CSS and HTML property values turned into typed values: colours
// ('#rgb', '#rrggbb', 'rgb(r, g, b)', keywords, bare hexadecimal digits),
// font sizes on the HTML scale (HTML size attributes 1 to 7 or relative
// '+n'/'-n', and CSS lengths, percentages and size words) and float
// directions. Given the value text; produces the value or throws:
// debug::InvalidArgumentException "invalid RGB color", "invalid font size",
// "invalid float direction" or "not a number", debug::OutOfRangeException
// "numeric overflow"/"numeric underflow", and the grammar's io::ParseFailed
// family for the functional colour form. Numbers and case are those of the
// C locale whatever the host's locale.
#pragma once

#include "libcss/RgbColor.h"
#include "libcss/Style.h"

#include <string>

namespace tamrix {
namespace css {

RgbColor toRgbColor(const std::string& text);
// The HTML font size attribute: 0 to 7.
short toNumericFontSize(const std::string& text);
// A CSS font size: 1 to 6.
short toFontSize(const std::string& text);
FloatDirection toFloatDirection(const std::string& text);

} // namespace css
} // namespace tamrix
