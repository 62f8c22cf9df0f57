#include "libbase/Convert.h"

#include "libbase/Ascii.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include <locale.h>
#include <stdlib.h>

namespace tamrix {
namespace base {

namespace impl {

void throwNotANumber(const char* file, unsigned int line)
{
    throw debug::InvalidArgumentException("not a number", file, line);
}

void throwOverflow(const char* file, unsigned int line)
{
    throw debug::OutOfRangeException("numeric overflow", file, line);
}

void throwUnderflow(const char* file, unsigned int line)
{
    throw debug::OutOfRangeException("numeric underflow", file, line);
}

} // namespace impl

namespace {

// The value of c as a digit, or 36 (no digit of any base). Plain ASCII tests:
// the C library's classification would follow the locale.
unsigned int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 36;
}

// Accumulates the digits of text from position `from` on.
unsigned long long parseMagnitude(const std::string& text, std::string::size_type from,
                                  uint32_t base)
{
    unsigned long long value = 0;
    for (std::string::size_type i = from; i < text.size(); ++i) {
        const unsigned int digit = digitValue(text[i]);
        if (digit >= base)
            impl::throwNotANumber(__FILE__, __LINE__);
        const unsigned long long next = value * base + digit;
        if (next / base != value)
            impl::throwOverflow(__FILE__, __LINE__);
        value = next;
    }
    return value;
}

unsigned long long parseUnsigned(const std::string& text, uint32_t base)
{
    TAMRIX_ASSERT(base >= 2 && base <= 36);
    if (text.empty())
        impl::throwNotANumber(__FILE__, __LINE__);
    if (text[0] == '-')
        impl::throwUnderflow(__FILE__, __LINE__);
    std::string::size_type from = 0;
    if (text[0] == '+') {
        if (text.size() == 1)
            impl::throwNotANumber(__FILE__, __LINE__);
        from = 1;
    }
    return parseMagnitude(text, from, base);
}

long long parseSigned(const std::string& text, uint32_t base)
{
    TAMRIX_ASSERT(base >= 2 && base <= 36);
    if (text.empty())
        impl::throwNotANumber(__FILE__, __LINE__);
    const bool negative = text[0] == '-';
    std::string::size_type from = 0;
    if (negative || text[0] == '+') {
        if (text.size() == 1)
            impl::throwNotANumber(__FILE__, __LINE__);
        from = 1;
    }
    const unsigned long long magnitude = parseMagnitude(text, from, base);
    const unsigned long long limit =
        static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        impl::throwOverflow(__FILE__, __LINE__);
    if (!negative)
        return static_cast<long long>(magnitude);
    if (magnitude == 0)
        return 0;
    // Written so that the magnitude 2^63 never has to be a long long.
    return -static_cast<long long>(magnitude - 1) - 1;
}

std::string formatInteger(unsigned long long magnitude, bool negative, uint32_t base,
                          uint32_t width)
{
    TAMRIX_ASSERT(base >= 2 && base <= 36);
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (magnitude == 0)
        return std::string(std::max<uint32_t>(width, 1), '0');
    std::string text;
    while (magnitude != 0) {
        text += digits[magnitude % base];
        magnitude /= base;
    }
    if (text.size() < width)
        text.append(width - text.size(), '0');
    if (negative)
        text += '-';
    std::reverse(text.begin(), text.end());
    return text;
}

std::string formatSigned(long long value, uint32_t base, uint32_t width)
{
    // The magnitude is taken in unsigned arithmetic, so the most negative
    // value works too.
    const unsigned long long magnitude =
        value < 0 ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    return formatInteger(magnitude, value < 0, base, width);
}

} // namespace

// char counts as signed whatever the platform says.
template <class T>
using Signed = std::conditional_t<std::is_same<T, char>::value, signed char, T>;

template <class T>
T strtoi(const std::string& text, uint32_t base)
{
    if constexpr (std::is_unsigned<T>::value)
        return numeric_cast<T>(parseUnsigned(text, base));
    else
        return static_cast<T>(numeric_cast<Signed<T>>(parseSigned(text, base)));
}

// Narrower types are widened first, signed ones by sign extension.
template <class T>
std::string itostr(T value, uint32_t base, uint32_t width)
{
    if constexpr (std::is_unsigned<T>::value)
        return formatInteger(value, false, base, width);
    else
        return formatSigned(static_cast<Signed<T>>(value), base, width);
}

#define TAMRIX_INTEGER_CONVERSIONS(T)                                     \
    template T strtoi<T>(const std::string& text, uint32_t base);        \
    template std::string itostr<T>(T value, uint32_t base, uint32_t width)

TAMRIX_INTEGER_CONVERSIONS(char);
TAMRIX_INTEGER_CONVERSIONS(signed char);
TAMRIX_INTEGER_CONVERSIONS(unsigned char);
TAMRIX_INTEGER_CONVERSIONS(short);
TAMRIX_INTEGER_CONVERSIONS(unsigned short);
TAMRIX_INTEGER_CONVERSIONS(int);
TAMRIX_INTEGER_CONVERSIONS(unsigned int);
TAMRIX_INTEGER_CONVERSIONS(long);
TAMRIX_INTEGER_CONVERSIONS(unsigned long);
TAMRIX_INTEGER_CONVERSIONS(long long);
TAMRIX_INTEGER_CONVERSIONS(unsigned long long);

#undef TAMRIX_INTEGER_CONVERSIONS

namespace {

// The "C" locale as an object of its own: numbers in configuration files and
// protocol fields have a decimal point whatever locale the host program set
// (a German one would read "1.5" as 1 and print 2.5 as "2,50").
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    TAMRIX_ASSERT(locale != locale_t(0));
    return locale;
}

double parseDouble(const std::string& text)
{
    // strtod would skip leading white space; a strict conversion must not.
    if (!text.empty() && ascii::isSpace(static_cast<unsigned char>(text[0])))
        impl::throwNotANumber(__FILE__, __LINE__);
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(text.c_str(), &end, cLocale());
    if (errno == ERANGE) {
        if (std::fabs(value) <= DBL_MIN)
            impl::throwUnderflow(__FILE__, __LINE__);
        impl::throwOverflow(__FILE__, __LINE__);
    }
    if (static_cast<std::string::size_type>(end - text.c_str()) != text.size())
        impl::throwNotANumber(__FILE__, __LINE__);
    return value;
}

} // namespace

template <class T>
T strtof(const std::string& text)
{
    // float goes through the range check: an infinity is out of its range.
    if constexpr (std::is_same<T, double>::value)
        return parseDouble(text);
    else
        return numeric_cast<T>(parseDouble(text));
}

template <class T>
std::string ftostr(T value, uint32_t precision, uint32_t width)
{
    char buffer[256];
    // The C library has no snprintf_l: the thread uses the "C" locale for
    // the one call (formatting never blocks, so no other fiber runs meanwhile).
    const locale_t previous = uselocale(cLocale());
    const int length = std::snprintf(buffer, sizeof(buffer), "%*.*f", static_cast<int>(width),
                                     static_cast<int>(precision), static_cast<double>(value));
    uselocale(previous);
    TAMRIX_EXPECT(length >= 0);
    return std::string(buffer, std::min<std::size_t>(length, sizeof(buffer) - 1));
}

template float strtof<float>(const std::string& text);
template double strtof<double>(const std::string& text);
template std::string ftostr<float>(float value, uint32_t precision, uint32_t width);
template std::string ftostr<double>(double value, uint32_t precision, uint32_t width);

std::string ptostr(const void* pointer)
{
    if (pointer == nullptr)
        return "(nil)";
    return "0x" + itostr<unsigned long long>(reinterpret_cast<uintptr_t>(pointer), 16, 16);
}

} // namespace base
} // namespace tamrix
