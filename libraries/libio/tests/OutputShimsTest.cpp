/*
 * Tests the basic output shims written through OutputStream: texts, bytes, pointers, integers in
 * any base, reals, aligned fields, big-endian values and the flush shim, plus stringify. The
 * `printed` helpers run a printing callback or a single shim on a stream with a 5-byte buffer, so
 * most outputs cross several buffer refills before the final flush.
 */
#include "libio/OutputShims.h"

#include "libdebug/Exception.h"
#include "libio/Stringify.h"
#include "libio/StringDevice.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using namespace tamrix;
using namespace tamrix::io;
using namespace tamrix::io::output_shims;

namespace {

// What the printing function writes onto a stream with a small buffer.
std::string printed(const std::function<void(OutputStream&)>& print)
{
    // The inner scope ends the stream and device before the text is returned.
    std::string text;
    {
        StringDevice device(text, OpenMode(OPEN_WRITE));
        // A 5-byte buffer makes most outputs longer than the buffer.
        OutputStream stream(device, 5);
        print(stream);
        stream.flush();
    }
    return text;
}

std::string printed(const output_shim& shim)
{
    return printed([&](OutputStream& stream) { stream << shim; });
}

using debug::test::messageOf;

} // namespace

TEST(OutputShimsTest, BytesAndTexts)
{
    const std::string text = "a text longer than the buffer";
    EXPECT_EQ(text, printed(str(text)));
    EXPECT_EQ("x", printed(ch('x')));
    EXPECT_EQ(std::string("a\0b", 3), printed(bytes("a\0b", 3)));
    // A null pointer with zero size prints nothing.
    EXPECT_EQ("", printed(bytes(nullptr, 0)));
    EXPECT_EQ("(nil)", printed(pointer(nullptr)));
}

TEST(OutputShimsTest, IntegersInEveryBase)
{
    // Each text is printed while the table is built and only compared in the loop below.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {printed(unsigned_int(0)), "0"},
        {printed(unsigned_int(255, 16, FORMAT_UPPERCASE | FORMAT_SIGN)), "+FF"},
        {printed(unsigned_int(255, 16)), "ff"},
        {printed(unsigned_int(UINT64_MAX, 2)), std::string(64, '1')},
        {printed(unsigned_int(UINT64_MAX)), "18446744073709551615"},
        {printed(unsigned_int(35, 36, FORMAT_UPPERCASE)), "Z"},
        {printed(unsigned_int(0, 10, FORMAT_SIGN)), "+0"},
        {printed(hex(0xdeadbeef)), "deadbeef"},
        {printed(integer(0)), "0"},
        {printed(integer(7, 10, FORMAT_SIGN)), "+7"},
        {printed(integer(-7, 10, FORMAT_SIGN)), "-7"},
        {printed(integer(-255, 16, FORMAT_UPPERCASE)), "-FF"},
        {printed(integer(INT64_MIN)), "-9223372036854775808"},
        {printed(integer(INT64_MAX)), "9223372036854775807"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.text);

    const std::string baseCheck = "Assertion 'm_base > 1 && m_base < sizeof(INT_DIGITS_LOWER)' failed";
    // Bases 2 to 36 are accepted: 1, 37 and 0 trip the assertion, while 36 prints below.
    EXPECT_EQ(baseCheck, messageOf([] { printed(unsigned_int(1, 1)); }));
    EXPECT_EQ(baseCheck, messageOf([] { printed(unsigned_int(1, 37)); }));
    EXPECT_EQ(baseCheck, messageOf([] { printed(integer(-1, 0)); }));
    EXPECT_EQ("z", printed(unsigned_int(35, 36)));
}

TEST(OutputShimsTest, RealsThroughTheCLibrary)
{
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {printed(real(1.5, 2, FORMAT_SCIENTIFIC)), "1.50e+00"},
        {printed(real(1.5, 2, FORMAT_SCIENTIFIC | FORMAT_UPPERCASE)), "1.50E+00"},
        {printed(real(1.5)), "1.500000"},
        {printed(real(1.5, 0)), "2"},
        {printed(real(2.25, 1, FORMAT_SIGN)), "+2.2"},
        {printed(real(-2.5, 3, FORMAT_SIGN)), "-2.500"},
        {printed(real(std::numeric_limits<double>::infinity(), 2, FORMAT_UPPERCASE)), "INF"},
        // At most 24 characters: longer texts are cut.
        {printed(real(1e30, 2)), std::string("1000000000000000019884624838656.00").substr(0, 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.text);
}

TEST(OutputShimsTest, AlignPadsAndCuts)
{
    struct Case {
        std::uint64_t width;
        std::uint64_t maximum;
        Alignment alignment;
        const char* content;
        const char* expected;
    } cases[] = {
        {5, 0, ALIGN_CENTER, "ab", ".ab.."},
        {5, 0, ALIGN_LEFT, "ab", "ab..."},
        {5, 0, ALIGN_RIGHT, "ab", "...ab"},
        {2, 0, ALIGN_RIGHT, "abc", "abc"},     // no maximum: nothing is cut
        {0, 1, ALIGN_RIGHT, "abc", "c"},
        {0, 2, ALIGN_LEFT, "abcde", "ab"},
        {0, 2, ALIGN_CENTER, "abcde", "bc"},
        {3, 3, ALIGN_CENTER, "abc", "abc"},
        {0, 0, ALIGN_LEFT, "", ""},
        {40, 0, ALIGN_LEFT, "a", "a......................................."},
        {4, 0, ALIGN_RIGHT, "a long content that does not fit", "a long content that does not fit"},
    };
    for (const Case& c : cases) {
        // The field collects its content through stream() and writes it, padded or cut, each time
        // it is printed.
        align field(c.width, c.maximum, c.alignment, '.');
        field.stream() << c.content;
        EXPECT_EQ(c.expected, printed(field)) << c.width << " " << c.maximum << " " << c.content;
    }

    // This constructor sets no maximum; it pads with '0' on the left to width 2.
    align zeroPadded(2, ALIGN_RIGHT, '0');
    zeroPadded.stream() << hex(10);
    EXPECT_EQ("0a", printed(zeroPadded));
    EXPECT_EQ("0a", printed(zeroPadded)); // printing twice prints the same field

    align fields(3, ALIGN_RIGHT, ' ');
    fields.stream() << integer(-5) << ch('x');
    // A field can hold several shims; "-5x" fills the width of 3 exactly, so no padding appears.
    EXPECT_EQ("[-5x]", printed([&](OutputStream& s) { s << '[' << fields << ']'; }));
}

TEST(OutputShimsTest, BigEndianValues)
{
    EXPECT_EQ("\x01", printed(be<std::uint8_t>(1)));
    EXPECT_EQ("\x01\x02", printed(be<std::uint16_t>(0x0102)));
    EXPECT_EQ("\x01\x02\x03\x04", printed(be<std::uint32_t>(0x01020304)));
    // The most significant byte comes first, and a 64-bit value always gives 8 bytes, with zero
    // bytes in front.
    EXPECT_EQ(std::string("\x00\x00\x00\x00\x0a\x0b\x0c\xff", 8),
              printed(be<std::uint64_t>(0x0a0b0cffULL)));
}

TEST(OutputShimsTest, FlushShimFlushesStreamAndDevice)
{
    std::string text;
    StringDevice device(text, OpenMode(OPEN_WRITE));
    OutputStream stream(device, 64);
    stream << "ab";
    // The 64-byte buffer holds "ab" until the flush shim writes it out.
    EXPECT_EQ("", text);
    stream << flush;
    EXPECT_EQ("ab", text);
}

TEST(StringifyTest, ReplacesTheText)
{
    std::string text = "old";
    // stringify replaces the whole text rather than appending to it.
    stringify("c string", text);
    EXPECT_EQ("c string", text);
    stringify(std::string("string"), text);
    EXPECT_EQ("string", text);

    struct Case {
        std::function<void(std::string&)> convert;
        const char* expected;
    } cases[] = {
        {[](std::string& t) { stringify(static_cast<signed char>(-128), t); }, "-128"},
        {[](std::string& t) { stringify(static_cast<unsigned char>(255), t); }, "255"},
        {[](std::string& t) { stringify(static_cast<short>(-32768), t); }, "-32768"},
        {[](std::string& t) { stringify(static_cast<unsigned short>(65535), t); }, "65535"},
        {[](std::string& t) { stringify(0, t); }, "0"},
        {[](std::string& t) { stringify(4294967295u, t); }, "4294967295"},
        {[](std::string& t) { stringify(LONG_MIN, t); }, "-9223372036854775808"},
        {[](std::string& t) { stringify(ULONG_MAX, t); }, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        text = "old";
        c.convert(text);
        EXPECT_EQ(c.expected, text);
    }
}
