// Strict conversions between numbers and text. strtoi/strtof take a text and
// must consume all of it, giving a value that fits the target type;
// itostr/ftostr/ptostr print a value. numeric_cast converts between
// arithmetic types with a range check. Failures throw
// debug::InvalidArgumentException "not a number" or debug::OutOfRangeException
// "numeric overflow" / "numeric underflow"; a base outside 2..36 is an
// assertion failure. Nothing is skipped, clamped or guessed. Texts follow the
// "C" locale (a decimal point, ASCII digits and blanks) whatever locale the
// process runs under.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>

namespace tamrix {
namespace base {

// Integer types: char, signed char, unsigned char, short, unsigned short, int,
// unsigned int, long, unsigned long, long long, unsigned long long.
template <class T>
T strtoi(const std::string& text, uint32_t base);

// Width is the minimum number of digits; a sign stands before the zeros and
// is not counted.
template <class T>
std::string itostr(T value, uint32_t base, uint32_t width);

// float and double. Leading white space is refused; the empty text gives 0.
template <class T>
T strtof(const std::string& text);

// Fixed notation, blank-padded on the left to width ("%*.*f").
template <class T>
std::string ftostr(T value, uint32_t precision, uint32_t width);

// "(nil)" or "0x" and 16 lower-case hex digits.
std::string ptostr(const void* pointer);

namespace impl {

// The range of a numeric_cast target: for floating-point types min is the
// most negative finite value, not the smallest positive one.
template <class T>
struct NumericRange {
    static constexpr T min = std::numeric_limits<T>::lowest();
    static constexpr T max = std::numeric_limits<T>::max();
};

[[noreturn]] void throwNotANumber(const char* file, unsigned int line);
[[noreturn]] void throwOverflow(const char* file, unsigned int line);
[[noreturn]] void throwUnderflow(const char* file, unsigned int line);

} // namespace impl

// Range-checked conversion between arithmetic types. A NaN into a
// floating-point target passes unchanged; into an integer target it is
// "not a number" (the result would be undefined).
template <class To, class From>
To numeric_cast(From value)
{
    static_assert(std::is_arithmetic<To>::value && std::is_arithmetic<From>::value,
                  "numeric_cast converts arithmetic types only");
    using Range = impl::NumericRange<To>;

    if constexpr (std::is_floating_point<From>::value) {
        if constexpr (std::is_floating_point<To>::value) {
            using C = std::common_type_t<To, From>;
            if (static_cast<C>(value) < static_cast<C>(Range::min))
                impl::throwUnderflow(__FILE__, __LINE__);
            if (static_cast<C>(value) > static_cast<C>(Range::max))
                impl::throwOverflow(__FILE__, __LINE__);
        } else {
            if (std::isnan(value))
                impl::throwNotANumber(__FILE__, __LINE__);
            // The integer limits may round when converted to From (2^63 - 1
            // becomes 2^63 as a double), so the upper bound is tested against
            // the exact power of two as well.
            if (value < static_cast<From>(Range::min))
                impl::throwUnderflow(__FILE__, __LINE__);
            if (value > static_cast<From>(Range::max) ||
                value >= std::ldexp(From(1), std::numeric_limits<To>::digits))
                impl::throwOverflow(__FILE__, __LINE__);
        }
    } else if constexpr (std::is_floating_point<To>::value) {
        // Every integer lies within the range of every floating-point type.
    } else {
        if constexpr (std::is_signed<From>::value) {
            if (value < 0) {
                if (!std::is_signed<To>::value ||
                    static_cast<intmax_t>(value) < static_cast<intmax_t>(Range::min))
                    impl::throwUnderflow(__FILE__, __LINE__);
                return static_cast<To>(value);
            }
        }
        if (static_cast<uintmax_t>(value) > static_cast<uintmax_t>(Range::max))
            impl::throwOverflow(__FILE__, __LINE__);
    }
    return static_cast<To>(value);
}

} // namespace base
} // namespace tamrix
