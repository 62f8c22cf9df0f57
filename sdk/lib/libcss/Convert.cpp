/*
 * Turns CSS and HTML attribute text into an RgbColor, an HTML font size step or a float direction,
 * reading the text after lowercasing it with the C locale's classes. Font sizes come from
 * keywords, from HTML sizes clamped to 0 to 7, or from a number and unit placed on a table of step
 * bounds by scale, with parseDecimal reading the number without the C library's locale. Colours
 * are tried as an rgb() form, as hex digits after '#', as a named colour, then as the first hex
 * run in the text. Bad text throws InvalidArgumentException, and a number beyond double's range
 * throws OutOfRangeException.
 */
#include "libcss/Convert.h"

#include "libbase/Convert.h"
#include "libcss/Ascii.h"
#include "libcss/NamedRgbColor.h"
#include "libcss/Shims.h"
#include "libdebug/Exception.h"
#include "libio/InputShim.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace tamrix {
namespace css {

namespace {

// The HTML font size scale.
constexpr int MIN_FONT_SIZE = 0;
constexpr int MAX_FONT_SIZE = 7;
// A relative HTML size ("+1", "-2") counts from this one.
constexpr int BASE_FONT_SIZE = 3;

// Marked noreturn so that callers such as toRgbColor can end with a throw instead of a return
// value.
[[noreturn]] void invalid(const char* text, const char* file, unsigned int line)
{
    throw debug::InvalidArgumentException(text, file, line);
}

[[noreturn]] void outOfRange(const char* text, const char* file, unsigned int line)
{
    throw debug::OutOfRangeException(text, file, line);
}

// One decimal floating-point number of the C locale, whole: an optional
// sign, digits with an optional point (at least one digit), an optional
// exponent. The empty text is 0. Computed without the C library's locale.
double parseDecimal(const std::string& text)
{
    if (text.empty())
        return 0;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* p = begin;
    // The sign is skipped here and applied at the end, since std::from_chars rejects a leading
    // '+'.
    if (*p == '+' || *p == '-')
        ++p;
    const char* const mantissa = p;
    // The decimal magnitude of the first significant digit, relative to the
    // units: 1 for "5", 3 for "123", 0 for "0.5", -2 for "0.005".
    long magnitude = 0;
    bool significant = false;
    bool point = false;
    std::size_t digits = 0;
    // Leading zeros before the point add no magnitude: "007" ends with 1, like "7".
    for (; p != end; ++p) {
        if (ascii::isDigit(*p)) {
            ++digits;
            if (*p != '0')
                significant = true;
            if (!point && significant)
                ++magnitude;
            else if (point && !significant)
                --magnitude;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        invalid("not a number", __FILE__, __LINE__);
    // Bounded far beyond any double, so that the sum cannot overflow.
    constexpr long EXPONENT_CAP = 100000000;
    long exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negative = false;
        if (p != end && (*p == '+' || *p == '-'))
            negative = *p++ == '-';
        if (p == end || !ascii::isDigit(*p))
            invalid("not a number", __FILE__, __LINE__);
        for (; p != end && ascii::isDigit(*p); ++p)
            if (exponent < EXPONENT_CAP)
                exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
    // Trailing text such as a unit or a second point ("1.2.3") is rejected.
    if (p != end)
        invalid("not a number", __FILE__, __LINE__);

    double value = 0;
    const std::from_chars_result result = std::from_chars(mantissa, end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // The estimated decimal exponent picks the message: "1e400" has 1 + 400 > 0 and overflows,
        // while "0.005e-400" has -2 - 400 and underflows.
        if (magnitude + exponent > 0)
            outOfRange("numeric overflow", __FILE__, __LINE__);
        outOfRange("numeric underflow", __FILE__, __LINE__);
    }
    if (result.ec != std::errc() || result.ptr != end)
        invalid("not a number", __FILE__, __LINE__);
    if (std::isinf(value))
        outOfRange("numeric overflow", __FILE__, __LINE__);
    // Subnormal results count as underflow whether or not from_chars flagged them.
    if (value != 0 && std::fabs(value) < DBL_MIN)
        outOfRange("numeric underflow", __FILE__, __LINE__);
    // The sign comes from the first character, so "-0" gives negative zero.
    return *begin == '-' ? -value : value;
}

// The step of a value on a scale of upper bounds (inclusive), counted from
// first; above the last bound, the step after it.
template <std::size_t N>
short scale(double value, const double (&bounds)[N], short first)
{
    // Worked: 100 with PERCENT_SCALE is above 70 and 90 but within 106, index 2, so step 3; 200 is
    // above all five bounds and gets 1 + 5 = 6.
    for (std::size_t i = 0; i < N; ++i)
        if (value <= bounds[i])
            return static_cast<short>(first + i);
    return static_cast<short>(first + N);
}

// Five bounds give steps 1 to 6; pixels start at 2, so 16px gets step 3 and 30px step 6.
const double PERCENT_SCALE[] = {70, 90, 106, 118, 170};
const double POINT_SCALE[] = {8, 11, 13, 15, 20};
const double EM_SCALE[] = {0.7, 0.9, 1.1, 1.3, 1.7};
// Pixels have no step for size 1.
const double PIXEL_SCALE[] = {14, 17, 20, 28};

// Three digits stand for six, each doubled; six are red, green and blue.
RgbColor toNumericRgbColor(const std::string& digits)
{
    for (const char c : digits)
        if (!ascii::isHexDigit(c))
            invalid("not a number", __FILE__, __LINE__);
    // Callers pass exactly three or six characters; "f0a" widens to "ff00aa", read as 255, 0 and
    // 170.
    std::string six = digits;
    if (digits.size() == 3)
        six = std::string{digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    return RgbColor(base::strtoi<std::uint8_t>(six.substr(0, 2), 16),
                    base::strtoi<std::uint8_t>(six.substr(2, 2), 16),
                    base::strtoi<std::uint8_t>(six.substr(4, 2), 16));
}

// Six bytes from the position if the text has them, else three, else none.
bool takeDigits(const std::string& text, std::size_t position, std::string& digits)
{
    // position never exceeds the size at either call site, so left cannot wrap; longer text is
    // cut, so "#1234567" uses "123456" and "#12345" only "123".
    const std::size_t left = text.size() - position;
    if (left >= 6)
        digits = text.substr(position, 6);
    else if (left >= 3)
        digits = text.substr(position, 3);
    else
        return false;
    return true;
}

} // namespace

RgbColor toRgbColor(const std::string& text)
{
    const std::string s = ascii::lowercase(text);
    RgbColor color;
    // Any text longer than two characters that contains "rgb" anywhere goes to the rgb() parser
    // and never reaches the later forms.
    if (s.size() > 2 && s.find("rgb") != std::string::npos) {
        io::parse(s, rgb_color(color));
        return color;
    }
    std::string digits;
    const std::size_t hash = s.find('#');
    if (hash != std::string::npos && takeDigits(s, hash + 1, digits))
        return toNumericRgbColor(digits);
    // The '#' form needs three characters after it: "#ab" falls through to the name table and,
    // unless named there, the hex scan finds "ab", too short, and it is rejected.
    if (NamedRgbColor::instance().find(s, color))
        return color;
    std::size_t first = 0;
    while (first < s.size() && !ascii::isHexDigit(s[first]))
        ++first;
    // The characters taken from the first hex digit on must all be hex digits, or
    // toNumericRgbColor rejects them.
    if (first < s.size() && takeDigits(s, first, digits))
        return toNumericRgbColor(digits);
    invalid("invalid RGB color", __FILE__, __LINE__);
}

short toNumericFontSize(const std::string& text)
{
    int size = base::strtoi<short>(text, 10);
    // A sign anywhere makes the size relative to 3: "+1" gives 4, "-2" gives 1, "-5" gives -2 and
    // clamps to 0, while "9" clamps to 7.
    if (text.find_first_of("+-") != std::string::npos)
        size += BASE_FONT_SIZE;
    if (size <= MIN_FONT_SIZE)
        return MIN_FONT_SIZE;
    if (size >= MAX_FONT_SIZE)
        return MAX_FONT_SIZE;
    return static_cast<short>(size);
}

short toFontSize(const std::string& text)
{
    const std::string s = ascii::lowercase(text);
    if (s.empty())
        invalid("invalid font size", __FILE__, __LINE__);
    if (ascii::isAlpha(s[0])) {
        // Keywords match as substrings in this order: "x-small" and "smaller" give 1, "x-large"
        // and "larger" give 5; any other text starting with a letter is invalid.
        if (s.find("small") != std::string::npos)
            return 1;
        if (s.find("medium") != std::string::npos)
            return 3;
        if (s.find("large") != std::string::npos)
            return 5;
        invalid("invalid font size", __FILE__, __LINE__);
    }
    // The number ends at the last digit: "12pt" splits into 12 and "pt", step 3; "%" has no digit,
    // reads as 0 and gets step 1.
    const std::size_t lastDigit = s.find_last_of("0123456789");
    const std::size_t split = lastDigit == std::string::npos ? 0 : lastDigit + 1;
    const double number = parseDecimal(s.substr(0, split));
    const std::string unit = s.substr(split);
    if (!unit.empty() && unit[0] == '%')
        return scale(number, PERCENT_SCALE, 1);
    // Only the first two characters of the unit count, and an unknown or empty unit is read as
    // pixels, so "16" gives step 3.
    const std::string kind = unit.substr(0, 2);
    if (kind == "pt")
        return scale(number, POINT_SCALE, 1);
    if (kind == "pc")
        return scale(number * 12, POINT_SCALE, 1);
    if (kind == "in")
        return scale(number * 72, POINT_SCALE, 1);
    if (kind == "mm")
        return scale(number * 72 / 25.4, POINT_SCALE, 1);
    if (kind == "cm")
        return scale(number * 72 / 2.54, POINT_SCALE, 1);
    if (kind == "em")
        return scale(number, EM_SCALE, 1);
    return scale(number, PIXEL_SCALE, 2);
}

FloatDirection toFloatDirection(const std::string& text)
{
    const std::string s = ascii::lowercase(text);
    // Matching is exact after lowercasing, with no trimming, so " left" is invalid.
    if (s == "none")
        return FLOAT_NONE;
    if (s == "left")
        return FLOAT_LEFT;
    if (s == "right")
        return FLOAT_RIGHT;
    invalid("invalid float direction", __FILE__, __LINE__);
}

} // namespace css
} // namespace tamrix
