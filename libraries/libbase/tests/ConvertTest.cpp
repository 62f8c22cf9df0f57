/*
 * Tests the numeric conversions strtoi, itostr, strtof, ftostr, ptostr and numeric_cast, and the
 * bounds in NumericRange. Each case is a Row whose expression runs through outcome, which turns a
 * value into exact text or an exception into its message, so one string comparison checks both the
 * result and the kind of failure. Failures are "not a number" as InvalidArgumentException, and
 * overflow or underflow as OutOfRangeException; a base outside 2 to 36 is an assertion failure
 * instead.
 */
#include "libbase/Convert.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using namespace tamrix;
using base::ftostr;
using base::itostr;
using base::numeric_cast;
using base::ptostr;
using base::strtof;
using base::strtoi;

namespace {

// The messages the conversions put into their exceptions; outcome uses NAN_TEXT to decide which
// exception class goes with a message.
const std::string NAN_TEXT = "not a number";
const std::string OVERFLOW_TEXT = "numeric overflow";
const std::string UNDERFLOW_TEXT = "numeric underflow";

// One text for a value: integers in decimal, floating point exactly (hex).
template <class T>
std::string show(T value)
{
    // Strings get quotes so a string result can never equal a bare failure message such as
    // "numeric overflow".
    if constexpr (std::is_same<T, std::string>::value) {
        return "\"" + value + "\"";
    } else if constexpr (std::is_floating_point<T>::value) {
        char buffer[64];
        // %La prints the exact binary value in hex, so results that differ only in the last bit
        // still give different text.
        std::snprintf(buffer, sizeof(buffer), "%La", static_cast<long double>(value));
        return buffer;
    } else if constexpr (std::is_signed<T>::value) {
        // Widening to long long makes char types print as numbers rather than characters.
        return std::to_string(static_cast<long long>(value));
    } else {
        return std::to_string(static_cast<unsigned long long>(value));
    }
}

// The value text, or the message of the failure when its class is the one
// that goes with the message.
template <class F>
std::string outcome(F f)
{
    // When a message arrives in the wrong exception class it gets a prefix, so the row fails
    // visibly: an overflow thrown as an invalid argument reads "invalid argument: numeric
    // overflow".
    try {
        return show(f());
    } catch (const debug::InvalidArgumentException& e) {
        // Every exception must carry a source line above zero.
        EXPECT_GT(e.line(), 0u);
        return e.message() == NAN_TEXT ? e.message() : "invalid argument: " + e.message();
    } catch (const debug::OutOfRangeException& e) {
        EXPECT_GT(e.line(), 0u);
        return e.message() == NAN_TEXT ? "out of range: " + e.message() : e.message();
    }
}

// what is the expression's source text for the failure report, run yields the outcome and expected
// the text it must equal.
struct Row {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
};

// The macro stringifies the expression and wraps it in two lambdas, so each conversion runs only
// when check calls run, and then inside the try block of outcome.
#define ROW(expr, expected) \
    Row { #expr, [] { return outcome([] { return expr; }); }, expected }

// Runs every row; a mismatch reports the expression that produced it.
void check(const std::vector<Row>& rows)
{
    for (const Row& row : rows)
        EXPECT_EQ(row.run(), row.expected) << row.what;
}

} // namespace

TEST(ConvertTest, StrtoiUnsigned)
{
    // For each width the maximum parses and one more overflows; a leading minus gives underflow
    // even for "-0", "-" and "-x", while a lone "+", empty text or trailing junk is not a number.
    check({
        ROW(strtoi<unsigned int>("4294967295", 10), show(4294967295u)),
        ROW(strtoi<unsigned int>("4294967296", 10), OVERFLOW_TEXT),
        ROW(strtoi<unsigned long long>("18446744073709551615", 10), show(ULLONG_MAX)),
        ROW(strtoi<unsigned long long>("18446744073709551616", 10), OVERFLOW_TEXT),
        ROW(strtoi<unsigned long long>("99999999999999999999", 10), OVERFLOW_TEXT),
        ROW(strtoi<unsigned long long>("ffffffffffffffff", 16), show(ULLONG_MAX)),
        ROW(strtoi<unsigned long long>("10000000000000000", 16), OVERFLOW_TEXT),
        ROW(strtoi<unsigned long>("18446744073709551615", 10), show(ULONG_MAX)),
        ROW(strtoi<unsigned long>("-1", 10), UNDERFLOW_TEXT),
        ROW(strtoi<unsigned short>("65535", 10), show(65535)),
        ROW(strtoi<unsigned short>("65536", 10), OVERFLOW_TEXT),
        ROW(strtoi<unsigned char>("255", 10), show(255)),
        ROW(strtoi<unsigned char>("256", 10), OVERFLOW_TEXT),
        // A minus sign refuses an unsigned number before anything else.
        ROW(strtoi<unsigned char>("-0", 10), UNDERFLOW_TEXT),
        ROW(strtoi<unsigned int>("-", 10), UNDERFLOW_TEXT),
        ROW(strtoi<unsigned int>("-x", 10), UNDERFLOW_TEXT),
        ROW(strtoi<unsigned int>("+5", 10), show(5)),
        ROW(strtoi<unsigned int>("+", 10), NAN_TEXT),
        ROW(strtoi<unsigned int>("", 10), NAN_TEXT),
        ROW(strtoi<unsigned int>("+-5", 10), NAN_TEXT),
        ROW(strtoi<unsigned int>("1x", 10), NAN_TEXT),
    });
}

TEST(ConvertTest, StrtoiSigned)
{
    // "-0" is 0 and a sign without digits is not a number; no blank, trailing NUL or thousands
    // separator is skipped. Each signed minimum parses and the value one below it underflows, up
    // to the 64-bit types.
    check({
        ROW(strtoi<int>("-0", 10), show(0)),
        ROW(strtoi<int>("+7", 10), show(7)),
        ROW(strtoi<int>("-7", 10), show(-7)),
        ROW(strtoi<int>("+", 10), NAN_TEXT),
        ROW(strtoi<int>("-", 10), NAN_TEXT),
        ROW(strtoi<int>("", 10), NAN_TEXT),
        ROW(strtoi<int>("--1", 10), NAN_TEXT),
        ROW(strtoi<int>(" 1", 10), NAN_TEXT),
        ROW(strtoi<int>("1 ", 10), NAN_TEXT),
        ROW(strtoi<int>(std::string("1\0", 2), 10), NAN_TEXT),
        ROW(strtoi<int>("1,000", 10), NAN_TEXT),
        ROW(strtoi<int>("2147483647", 10), show(INT_MAX)),
        ROW(strtoi<int>("2147483648", 10), OVERFLOW_TEXT),
        ROW(strtoi<int>("-2147483648", 10), show(INT_MIN)),
        ROW(strtoi<int>("-2147483649", 10), UNDERFLOW_TEXT),
        ROW(strtoi<short>("-32768", 10), show(SHRT_MIN)),
        ROW(strtoi<short>("-32769", 10), UNDERFLOW_TEXT),
        ROW(strtoi<short>("32768", 10), OVERFLOW_TEXT),
        ROW(strtoi<signed char>("-128", 10), show(-128)),
        ROW(strtoi<signed char>("-129", 10), UNDERFLOW_TEXT),
        ROW(strtoi<signed char>("128", 10), OVERFLOW_TEXT),
        ROW(strtoi<char>("-128", 10), show(-128)),
        ROW(strtoi<char>("200", 10), OVERFLOW_TEXT),
        ROW(strtoi<long long>("9223372036854775807", 10), show(LLONG_MAX)),
        ROW(strtoi<long long>("-9223372036854775808", 10), show(LLONG_MIN)),
        // Past the 64-bit range the sign does not matter.
        ROW(strtoi<long long>("9223372036854775808", 10), OVERFLOW_TEXT),
        ROW(strtoi<long long>("-9223372036854775809", 10), OVERFLOW_TEXT),
        ROW(strtoi<long long>("-18446744073709551616", 10), OVERFLOW_TEXT),
        ROW(strtoi<long>("-9223372036854775808", 10), show(LONG_MIN)),
        ROW(strtoi<long>("9223372036854775808", 10), OVERFLOW_TEXT),
    });
}

TEST(ConvertTest, StrtoiBases)
{
    // Letters work in either case, a "0x" prefix is not accepted in base 16, and a digit not below
    // the base is not a number; 64 ones in base 2 fill unsigned long long and 65 overflow.
    check({
        ROW(strtoi<int>("1F", 16), show(31)),
        ROW(strtoi<int>("1f", 16), show(31)),
        ROW(strtoi<int>("0x1f", 16), NAN_TEXT),
        ROW(strtoi<int>("-ff", 16), show(-255)),
        ROW(strtoi<int>("z", 36), show(35)),
        ROW(strtoi<int>("Z", 36), show(35)),
        ROW(strtoi<int>("zz", 36), show(1295)),
        ROW(strtoi<int>("7", 8), show(7)),
        ROW(strtoi<int>("8", 8), NAN_TEXT),
        ROW(strtoi<int>("a", 10), NAN_TEXT),
        ROW(strtoi<int>("101", 2), show(5)),
        ROW(strtoi<int>("2", 2), NAN_TEXT),
        ROW(strtoi<unsigned long long>(std::string(64, '1'), 2), show(ULLONG_MAX)),
        ROW(strtoi<unsigned long long>(std::string(65, '1'), 2), OVERFLOW_TEXT),
    });
}

TEST(ConvertTest, Itostr)
{
    // The third argument is a minimum digit count padded with zeros after the sign: -5 with 3
    // gives "-005", while 12345 with 2 is not cut. LLONG_MIN, whose magnitude does not fit in long
    // long, must still print in full, as "-8000000000000000" in hex.
    check({
        ROW(itostr<int>(0, 10, 0), show<std::string>("0")),
        ROW(itostr<int>(0, 10, 3), show<std::string>("000")),
        ROW(itostr<int>(-5, 10, 3), show<std::string>("-005")),
        ROW(itostr<int>(-5, 10, 0), show<std::string>("-5")),
        ROW(itostr<int>(12345, 10, 2), show<std::string>("12345")),
        ROW(itostr<unsigned char>(255, 16, 0), show<std::string>("ff")),
        ROW(itostr<unsigned int>(10, 16, 8), show<std::string>("0000000a")),
        ROW(itostr<int>(35, 36, 0), show<std::string>("z")),
        ROW(itostr<int>(5, 2, 0), show<std::string>("101")),
        ROW(itostr<long long>(LLONG_MIN, 10, 0), show<std::string>("-9223372036854775808")),
        ROW(itostr<long long>(LLONG_MIN, 16, 0), show<std::string>("-8000000000000000")),
        ROW(itostr<unsigned long long>(ULLONG_MAX, 10, 0),
            show<std::string>("18446744073709551615")),
        ROW(itostr<unsigned long long>(ULLONG_MAX, 2, 0), show(std::string(64, '1'))),
        // char is signed: a byte above 127 is negative.
        ROW(itostr<char>('\xff', 16, 0), show<std::string>("-1")),
        ROW(itostr<signed char>(-128, 10, 4), show<std::string>("-0128")),
        ROW(itostr<short>(SHRT_MIN, 10, 0), show<std::string>("-32768")),
        ROW(itostr<unsigned short>(65535, 16, 0), show<std::string>("ffff")),
        ROW(itostr<long>(-1, 10, 0), show<std::string>("-1")),
        ROW(itostr<unsigned long>(ULONG_MAX, 16, 0), show<std::string>("ffffffffffffffff")),
    });
}

TEST(ConvertTest, IntegerRoundTrip)
{
    // Every base from 2 to 36 must round-trip the extremes, LLONG_MIN and ULLONG_MAX included, as
    // well as small values around zero.
    for (uint32_t base = 2; base <= 36; ++base) {
        for (long long value : {LLONG_MIN, LLONG_MIN + 1, -1000LL, -1LL, 0LL, 1LL, 35LL, LLONG_MAX}) {
            const std::string text = itostr<long long>(value, base, 0);
            EXPECT_EQ(strtoi<long long>(text, base), value) << text << " base " << base;
        }
        const std::string text = itostr<unsigned long long>(ULLONG_MAX, base, 0);
        EXPECT_EQ(strtoi<unsigned long long>(text, base), ULLONG_MAX) << text;
    }
}

TEST(ConvertTest, BaseOutsideRangeIsAssertionFailure)
{
    // Bases 1, 37 and 0 must fail the same assertion, for parsing and printing alike and even with
    // empty text.
    const std::vector<std::function<void()>> calls = {
        [] { strtoi<int>("1", 1); },
        [] { strtoi<unsigned int>("1", 37); },
        [] { strtoi<int>("", 0); },
        [] { itostr<int>(1, 1, 0); },
        [] { itostr<unsigned long long>(0, 37, 0); },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no assertion failure";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ(e.message(), "Assertion 'base >= 2 && base <= 36' failed");
        }
    }
}

TEST(ConvertTest, Strtof)
{
    // Empty text reads as 0.0 rather than as not a number; hex floats, "inf", "Infinity" and "nan"
    // are accepted, but blanks on either side, a comma or an embedded NUL are not. For double both
    // signs of a too-large value overflow, and the subnormal 1e-310 already counts as underflow;
    // for float a too-large negative value and "-inf" are reported as underflow, and "inf" itself
    // overflows.
    check({
        ROW(strtof<double>(""), show(0.0)),
        ROW(strtof<double>("2.5"), show(2.5)),
        ROW(strtof<double>("-2.5e3"), show(-2500.0)),
        ROW(strtof<double>("0x1p3"), show(8.0)),
        ROW(strtof<double>("inf"), show(HUGE_VAL)),
        ROW(strtof<double>("-Infinity"), show(-HUGE_VAL)),
        ROW(strtof<double>("nan"), show(std::numeric_limits<double>::quiet_NaN())),
        ROW(strtof<double>("1.7976931348623157e308"), show(DBL_MAX)),
        ROW(strtof<double>(" 1"), NAN_TEXT),
        ROW(strtof<double>("\t1"), NAN_TEXT),
        ROW(strtof<double>("1 "), NAN_TEXT),
        ROW(strtof<double>("1x"), NAN_TEXT),
        ROW(strtof<double>("x"), NAN_TEXT),
        ROW(strtof<double>("1,5"), NAN_TEXT),
        ROW(strtof<double>(std::string("1\0", 2)), NAN_TEXT),
        ROW(strtof<double>("1e999"), OVERFLOW_TEXT),
        ROW(strtof<double>("-1e999"), OVERFLOW_TEXT),
        ROW(strtof<double>("1e-999"), UNDERFLOW_TEXT),
        ROW(strtof<double>("1e-310"), UNDERFLOW_TEXT),
        ROW(strtof<float>("0.1"), show(0.1f)),
        ROW(strtof<float>("3.4028234663852886e+38"), show(FLT_MAX)),
        ROW(strtof<float>("1e39"), OVERFLOW_TEXT),
        ROW(strtof<float>("-1e39"), UNDERFLOW_TEXT),
        ROW(strtof<float>("inf"), OVERFLOW_TEXT),
        ROW(strtof<float>("-inf"), UNDERFLOW_TEXT),
        ROW(strtof<float>("1e-999"), UNDERFLOW_TEXT),
        ROW(strtof<float>(" 1"), NAN_TEXT),
    });
    // For float the NaN result is checked with isnan rather than through its text.
    EXPECT_TRUE(std::isnan(strtof<float>("nan")));
}

TEST(ConvertTest, FtostrAndPtostr)
{
    // ftostr takes the number of decimals and then a minimum width padded with blanks on the left:
    // 2.5 with 2 and 6 gives "  2.50". ptostr prints null as "(nil)" and any other pointer as "0x"
    // with 16 hex digits.
    check({
        ROW(ftostr<double>(2.5, 2, 0), show<std::string>("2.50")),
        ROW(ftostr<double>(2.5, 2, 6), show<std::string>("  2.50")),
        ROW(ftostr<double>(-2.5, 0, 0), show<std::string>("-2")),
        ROW(ftostr<double>(1234.5678, 1, 0), show<std::string>("1234.6")),
        ROW(ftostr<float>(0.5f, 3, 0), show<std::string>("0.500")),
        ROW(ptostr(nullptr), show<std::string>("(nil)")),
        ROW(ptostr(reinterpret_cast<const void*>(0x10)), show<std::string>("0x0000000000000010")),
        ROW(ptostr(reinterpret_cast<const void*>(~uintptr_t(0))),
            show<std::string>("0xffffffffffffffff")),
    });
    // The text is cut to what fits the buffer.
    const std::string huge = ftostr<double>(1e300, 0, 0);
    // 1e300 with no decimals needs 301 digits, so a length of 255 shows the cut.
    EXPECT_EQ(huge.size(), 255u);
    EXPECT_EQ(huge.substr(0, 3), "100");

    int object = 0;
    const std::string text = ptostr(&object);
    // 2 + 16 characters; parsing the hex part back must give the object's address.
    EXPECT_EQ(text.size(), 18u);
    EXPECT_EQ(text.substr(0, 2), "0x");
    EXPECT_EQ(strtoi<unsigned long long>(text.substr(2), 16), reinterpret_cast<uintptr_t>(&object));
}

TEST(ConvertTest, NumericCast)
{
    static const double nan = std::numeric_limits<double>::quiet_NaN();
    // Integers above the target's top overflow and negatives into unsigned types underflow.
    // Floating sources truncate toward zero, so -2.9 gives -2 and -0.5 into unsigned underflows.
    // NaN into an integer is not a number but into float stays NaN, a double too small for float
    // becomes 0, infinity overflows even into double, and ULLONG_MAX into double rounds up to
    // 2^64.
    check({
        ROW((numeric_cast<unsigned int>(4294967295ul)), show(4294967295u)),
        ROW((numeric_cast<unsigned int>(4294967296ul)), OVERFLOW_TEXT),
        ROW((numeric_cast<unsigned int>(-1)), UNDERFLOW_TEXT),
        ROW((numeric_cast<unsigned long long>(LLONG_MIN)), UNDERFLOW_TEXT),
        ROW((numeric_cast<long long>(ULLONG_MAX)), OVERFLOW_TEXT),
        ROW((numeric_cast<long long>(static_cast<unsigned long long>(LLONG_MAX))), show(LLONG_MAX)),
        ROW((numeric_cast<signed char>(static_cast<unsigned char>(200))), OVERFLOW_TEXT),
        ROW((numeric_cast<unsigned char>(static_cast<signed char>(-1))), UNDERFLOW_TEXT),
        ROW((numeric_cast<short>(-32768LL)), show(SHRT_MIN)),
        ROW((numeric_cast<int>(2147483647.0)), show(INT_MAX)),
        ROW((numeric_cast<int>(2147483648.0)), OVERFLOW_TEXT),
        ROW((numeric_cast<int>(-2147483648.0)), show(INT_MIN)),
        ROW((numeric_cast<int>(-2147483649.0)), UNDERFLOW_TEXT),
        ROW((numeric_cast<int>(-2.9)), show(-2)),
        ROW((numeric_cast<unsigned int>(-0.5)), UNDERFLOW_TEXT),
        // 2^63 - 1 is 2^63 as a double; 2^63 itself must not pass.
        ROW((numeric_cast<long long>(9223372036854775808.0)), OVERFLOW_TEXT),
        ROW((numeric_cast<long long>(-9223372036854775808.0)), show(LLONG_MIN)),
        ROW((numeric_cast<unsigned long long>(18446744073709551616.0)), OVERFLOW_TEXT),
        ROW((numeric_cast<int>(2147483648.0f)), OVERFLOW_TEXT),
        ROW((numeric_cast<int>(HUGE_VAL)), OVERFLOW_TEXT),
        ROW((numeric_cast<int>(nan)), NAN_TEXT),
        ROW((numeric_cast<float>(1e39)), OVERFLOW_TEXT),
        ROW((numeric_cast<float>(-1e39)), UNDERFLOW_TEXT),
        ROW((numeric_cast<float>(1e-50)), show(0.0f)),
        ROW((numeric_cast<float>(HUGE_VAL)), OVERFLOW_TEXT),
        ROW((numeric_cast<double>(HUGE_VAL)), OVERFLOW_TEXT),
        ROW((numeric_cast<double>(static_cast<long double>(LDBL_MAX))), OVERFLOW_TEXT),
        ROW((numeric_cast<long double>(DBL_MAX)), show(static_cast<long double>(DBL_MAX))),
        ROW((numeric_cast<double>(ULLONG_MAX)), show(18446744073709551616.0)),
        ROW((numeric_cast<float>(nan)), show(std::numeric_limits<float>::quiet_NaN())),
    });
}

TEST(ConvertTest, NumericRangeOfFloatingPointIsTheFiniteRange)
{
    // For floating types min is the negative of the largest finite value, not the smallest
    // positive one that numeric_limits::min gives; for int it is INT_MIN.
    EXPECT_EQ(base::impl::NumericRange<float>::min, -3.4028234663852886e+38f);
    EXPECT_EQ(base::impl::NumericRange<float>::max, 3.4028234663852886e+38f);
    EXPECT_EQ(base::impl::NumericRange<double>::min, -1.7976931348623157e+308);
    EXPECT_EQ(base::impl::NumericRange<double>::max, 1.7976931348623157e+308);
    EXPECT_EQ(base::impl::NumericRange<long double>::min, -LDBL_MAX);
    EXPECT_EQ(base::impl::NumericRange<long double>::max, LDBL_MAX);
    EXPECT_EQ(base::impl::NumericRange<int>::min, INT_MIN);
}
