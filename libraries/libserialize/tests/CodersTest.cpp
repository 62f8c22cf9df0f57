// The bodies and ids of the tagged serialisation, byte for byte in both
// directions, with every failure text, and the byte limit: no reader
// consumes more than it is allowed, and over a stream that ends at the
// limit a longer value is SizeLimitExceeded, never PrematureEndOfFile.
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libserialize/ErrorInfo.h"
#include "libserialize/proto/Coders.h"
#include "libserialize/proto/Ids.h"
#include "libserialize/proto/Skip.h"
#include "libserialize/tests/Wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <vector>

namespace tamrix {
namespace serialize {
namespace test {
namespace {

using namespace proto;
using namespace proto::impl;

// One expected pair: the value and its wire form as spaced hex text, which bytes() turns into the
// byte string the coders use.
template <class T>
struct Row {
    T value;
    const char* wire;
};

// Writes each value and reads each wire form back.
template <class T>
void checkBothWays(const std::vector<Row<T>>& rows)
{
    // Every row is encoded and compared, then its wire form is decoded and compared, so a coder
    // pair that agreed only with itself would still fail.
    for (const Row<T>& row : rows) {
        SCOPED_TRACE(row.wire);
        const std::string expected = bytes(row.wire);
        std::uint64_t count = 0;
        // Both sides pass through hex(), so the comparison and any failure message use the same
        // spaced form.
        EXPECT_EQ(hex(written([&](io::OutputStream& out) { count = encode(row.value, out); })), hex(expected));
        // encode returns the number of bytes it wrote, which must equal the wire length.
        EXPECT_EQ(count, expected.size());
        Input in(expected);
        T value{};
        // The limit of 100 is above every wire in these tables (the longest, an IPv6 address, is
        // 17 bytes), so the limit never causes a failure here.
        EXPECT_EQ(decode(value, in.stream(), 100), expected.size());
        // consumed() shows the reader stopped at the end of the value, beyond merely returning the
        // right count.
        EXPECT_EQ(in.consumed(), expected.size());
        EXPECT_TRUE(value == row.value);
    }
}

TEST(CodersTest, UnsignedBodies)
{
    // One byte holds values up to 63, 64 is the first value that needs two bytes, and the largest
    // 64-bit value takes ten.
    checkBothWays<std::uint64_t>({{0, "00"},
                                  {5, "0A"},
                                  {63, "7E"},
                                  {64, "01 02"},
                                  {200, "11 06"},
                                  {300, "59 08"},
                                  {65535, "7F FF 0E"},
                                  {4294967295u, "7F FF FF FF 3E"},
                                  {~std::uint64_t(0), "7F FF FF FF FF FF FF FF FF 06"}});
    // Narrower types write the same bytes as the 64-bit rows for the same value, so the width only
    // matters when reading.
    checkBothWays<std::uint32_t>({{4294967295u, "7F FF FF FF 3E"}, {300, "59 08"}});
    checkBothWays<std::uint16_t>({{65535, "7F FF 0E"}, {64, "01 02"}});
    checkBothWays<std::uint8_t>({{255, "7F 06"}, {63, "7E"}});
}

TEST(CodersTest, SignedBodies)
{
    // The top bit of the first byte carries the sign: 1 is 02 and -1 is 82, and -64 is 81 02
    // against 01 02 for unsigned 64.
    checkBothWays<std::int64_t>({{1, "02"},
                                 {-1, "82"},
                                 {-64, "81 02"},
                                 {1000, "51 1E"},
                                 {0, "00"},
                                 {std::numeric_limits<std::int64_t>::min(), "81 01 01 01 01 01 01 01 01 04"},
                                 {std::numeric_limits<std::int64_t>::max(), "7F FF FF FF FF FF FF FF FF 02"}});
    checkBothWays<std::int32_t>({{-1, "82"}, {std::numeric_limits<std::int32_t>::min(), "81 01 01 01 20"}});
    checkBothWays<std::int16_t>({{-32768, "81 01 08"}, {32767, "7F FF 06"}});
    checkBothWays<std::int8_t>({{-128, "81 04"}, {127, "7F 02"}});
}

TEST(CodersTest, IntegerReadsKeepTheirWidth)
{
    // Bits beyond the width are dropped.
    Input wide(bytes("7F FF 1E"));
    std::uint16_t value = 0;
    // "7F FF 1E" differs from the u16 row for 65535 ("7F FF 0E") only in a bit above 16 bits, so
    // it reads as 65535 and all three bytes are counted.
    EXPECT_EQ(decode(value, wide.stream(), 10), 3u);
    EXPECT_EQ(value, 65535);
    // A sign flag on magnitude 0 reads as 0.
    Input zero(bytes("80"));
    // It starts at 7 so that a read which left the value untouched would fail.
    std::int32_t signedValue = 7;
    EXPECT_EQ(decode(signedValue, zero.stream(), 10), 1u);
    EXPECT_EQ(signedValue, 0);
}

TEST(CodersTest, FloatingPointBodies)
{
    // Each double reads back exactly; 2^-52 and 2^254 are the two ends of the range the randomized
    // test below covers.
    checkBothWays<double>({{1.0, "01 01 80"},
                           {-1.0, "81 01 80"},
                           {0.5, "01 00 80"},
                           {0.25, "41 01 80"},
                           {3.0, "01 02 C0"},
                           {0.1, "47 03 CC CC CC CC CC CC D0"},
                           {std::ldexp(1.0, -52), "41 33 80"},
                           {std::ldexp(1.0, 254), "01 FF 80"}});
    // These values are only written. Zero of either sign becomes 80, and a value too small for the
    // format, here 1e-20, becomes 00 or 80 by its sign.
    const std::vector<std::pair<double, const char*>> writes = {
        {0.0, "80"}, {-0.0, "80"}, {1e-20, "00"}, {-1e-20, "80"}};
    for (const auto& row : writes)
        EXPECT_EQ(hex(written([&](io::OutputStream& out) { encode(row.first, out); })), row.second);
    // Both one-byte forms read back as +0.0, and signbit confirms that 80 does not give -0.0.
    for (const char* wire : {"80", "00"}) {
        Input in(bytes(wire));
        double value = 1.0;
        EXPECT_EQ(decode(value, in.stream(), 5), 1u);
        EXPECT_EQ(value, 0.0);
        EXPECT_FALSE(std::signbit(value));
    }
    // More than eight mantissa bytes: the first eight count, all are consumed.
    Input longer(bytes("0A 01 80 00 00 00 00 00 00 00 FF FF"));
    double value = 0.0;
    EXPECT_EQ(decode(value, longer.stream(), 12), 12u);
    EXPECT_EQ(value, 1.0);
}

TEST(CodersTest, FloatingPointValuesInRangeReadBackExactly)
{
    // A fixed seed keeps the 10,000 cases the same on every run.
    std::mt19937_64 random(29);
    // The exponent range matches the two ends of the table above, and 2^255 is refused by the
    // writer.
    std::uniform_real_distribution<double> exponent(-52.0, 254.0);
    for (int i = 0; i < 10000; ++i) {
        // random() >> 12 keeps 52 random bits. Divided by 2^52 they give a fraction in [0, 1), so
        // 1 plus it fills the whole 53-bit significand, and the round trip must keep every bit.
        double x = std::ldexp(1.0 + static_cast<double>(random() >> 12) / 4503599627370496.0,
                              static_cast<int>(exponent(random)));
        // Odd iterations negate the value, so both signs are covered.
        if (i % 2 == 1)
            x = -x;
        const std::string wire = written([&](io::OutputStream& out) { encode(x, out); });
        Input in(wire);
        double back = 0.0;
        // The limit equals the wire length, so the read must stay within the written bytes.
        ASSERT_EQ(decode(back, in.stream(), wire.size()), wire.size());
        ASSERT_EQ(back, x) << hex(wire);
    }
}

TEST(CodersTest, FloatingPointWriterRefusals)
{
    // 2^255, one step past the largest exponent that reads back, and NaN are refused with
    // OutOfRange; infinity fails with a different exception and text.
    EXPECT_EQ(failureOf([] { written([](io::OutputStream& out) { encode(std::ldexp(1.0, 255), out); }); }),
              "OutOfRange: Out of range: floating point type");
    EXPECT_EQ(failureOf([] { written([](io::OutputStream& out) { encode(std::nan(""), out); }); }),
              "OutOfRange: Out of range: floating point type");
    EXPECT_EQ(failureOf([] {
                  written([](io::OutputStream& out) { encode(std::numeric_limits<double>::infinity(), out); });
              }),
              "debug::OutOfRangeException: numeric overflow");
}

TEST(CodersTest, Strings)
{
    // Bytes are kept as they are, including 0xFF, and the empty string is a lone size of 0.
    checkBothWays<std::string>({{"abc", "06 61 62 63"}, {"", "00"}, {"\x01\xff", "04 01 FF"}});
    const std::string long64(64, 'x');
    // A 64-byte string's length prefix is "01 02", the same bytes the unsigned table gives for 64,
    // so only the prefix is compared.
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { encode(long64, out); })).substr(0, 8), "01 02 78");
}

TEST(CodersTest, IpAddresses)
{
    // Loopback, any and all-ones addresses of both families take a single byte; other addresses
    // take a leading byte and then all 4 or 16 address bytes.
    checkBothWays<net::IpAddress>({{net::IpAddress("10.1.2.3"), "00 0A 01 02 03"},
                                   {net::IpAddress("127.0.0.1"), "20"},
                                   {net::IpAddress("0.0.0.0"), "10"},
                                   {net::IpAddress("255.255.255.255"), "40"},
                                   {net::IpAddress("::1"), "A0"},
                                   {net::IpAddress("::"), "90"},
                                   {net::IpAddress("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), "C0"},
                                   {net::IpAddress("2001:db8::1"), "80 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"}});
    // The reader tests bit 6, then 5, then 4, and ignores bits 3-0.
    const std::vector<std::pair<const char*, const char*>> reads = {
        {"70", "255.255.255.255"}, {"30", "127.0.0.1"}, {"0F 0A 01 02 03", "10.1.2.3"}, {"B0", "::1"}};
    // Only reading is checked here: these first bytes have bits set that the writer rows above
    // leave clear.
    for (const auto& row : reads) {
        Input in(bytes(row.first));
        net::IpAddress address;
        decode(address, in.stream(), 20);
        EXPECT_EQ(address.toString(), row.second) << row.first;
    }
}

TEST(CodersTest, Netmasks)
{
    // Each mask writes a first byte and then only the address bytes the prefix covers: /24 of IPv4
    // takes three and /32 of IPv6 takes four.
    const std::vector<std::pair<net::Netmask, const char*>> rows = {
        {net::Netmask(net::IpAddress("10.0.0.0"), 8), "C8 0A"},
        {net::Netmask(net::IpAddress("192.168.1.0"), 24), "D8 C0 A8 01"},
        {net::Netmask(), "C0"},
        {net::Netmask(net::IpAddress("1.2.3.4"), 32), "E0 01 02 03 04"},
        {net::Netmask(net::IpAddress("2001:db8::"), 32), "20 20 01 0D B8"},
        {net::Netmask(net::IpAddress("::"), 0), "00"},
        {net::Netmask(net::IpAddress("::1"), 128), "80 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        EXPECT_EQ(hex(written([&](io::OutputStream& out) { encode(row.first, out); })), hex(bytes(row.second)));
        Input in(bytes(row.second));
        // It starts from another address and prefix, so every row must overwrite both.
        net::Netmask mask(net::IpAddress("9.9.9.9"), 7);
        EXPECT_EQ(decode(mask, in.stream(), 20), bytes(row.second).size());
        // The masks are compared by toString, which shows both the address and the prefix.
        EXPECT_EQ(mask.toString(), row.first.toString());
    }
    // Only three address bytes follow, and the fourth reads as 0.
    Input ipv4(bytes("98 0A 01 02"));
    net::Netmask mask;
    EXPECT_EQ(decode(mask, ipv4.stream(), 20), 4u);
    EXPECT_EQ(mask.toString(), "10.1.2.0/24");
    // A prefix longer than the address is written as the whole address.
    EXPECT_EQ(hex(written([](io::OutputStream& out) { encode(net::Netmask(net::IpAddress("10.1.2.3"), 40), out); })),
              "E0 0A 01 02 03");
}

TEST(CodersTest, FlagSets)
{
    typedef std::vector<std::uint8_t> Flags;
    // Trailing zero bytes are not written: {0x05, 0x00} is the single byte 0A, an all-zero set
    // still writes one byte, and the empty set writes none.
    const std::vector<std::pair<Flags, const char*>> rows = {{{0x01}, "02"},
                                                             {{0x80}, "01 02"},
                                                             {{0xFF, 0xFF}, "FF FF 06"},
                                                             {{0x01, 0x02, 0x03}, "03 09 18"},
                                                             {{0x00, 0x01}, "01 04"},
                                                             {{0x00, 0x00}, "00"},
                                                             {{}, ""},
                                                             {{0x05, 0x00}, "0A"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.second);
        std::uint64_t count = 0;
        EXPECT_EQ(hex(written([&](io::OutputStream& out) { count = encodeFlag(row.first, out); })),
                  hex(bytes(row.second)));
        // The returned count matches the bytes written, including 0 for the empty set.
        EXPECT_EQ(count, bytes(row.second).size());
        // Read back without the trailing zero bytes; only zeros read as one.
        Flags expected = row.first;
        while (expected.size() > 1 && expected.back() == 0)
            expected.pop_back();
        Input in(bytes(row.second));
        // It starts non-empty, so the read must replace the contents rather than append to them.
        Flags flags{0x42};
        EXPECT_EQ(decodeFlag(flags, in.stream(), 10), count);
        EXPECT_EQ(flags, expected);
    }
}

TEST(CodersTest, ExtendedIds)
{
    std::uint64_t count = 0;
    EXPECT_EQ(hex(written([&](io::OutputStream& out) {
                  // The extended marker is written as an ordinary id and the extended id follows
                  // it; encodeIdEx counts only its own three bytes.
                  encodeId(ID_EXTENDED, out);
                  count = encodeIdEx({0x10, 0x20}, out);
              })),
              "C0 C0 10 20");
    EXPECT_EQ(count, 3u);
    // A one-byte extended id is written as that byte alone, with no leading C0.
    EXPECT_EQ(hex(written([](io::OutputStream& out) { encodeIdEx({0x7F}, out); })), "7F");
    EXPECT_EQ(failureOf([] { written([](io::OutputStream& out) { encodeIdEx({}, out); }); }),
              "SerializeError: Empty extended id.");
    Input in(bytes("C0 10 20 05"));
    std::vector<std::uint8_t> id;
    // The count is 3, and the trailing 05 is left unread.
    EXPECT_EQ(decodeIdEx(id, in.stream(), 4), 3u);
    EXPECT_EQ(id, (std::vector<std::uint8_t>{0x10, 0x20}));
}

TEST(CodersTest, DefaultIdOfEveryByte)
{
    // Every byte value is tried, covering the ranges that throw as well as those that map.
    for (int id = 0; id < 256; ++id) {
        SCOPED_TRACE(id);
        const std::uint8_t byte = static_cast<std::uint8_t>(id);
        if (id == 0xC7 || (id >= 0xD4 && id <= 0xF9)) {
            EXPECT_EQ(failureOf([&] { defaultId(byte); }), "OutOfRange: Out of range: default id");
            continue;
        }
        // Bytes below 0x80 map to 0x00, 0x80 to 0xBF map to 0x80, 0xFE and 0xFF map to 0xFE, 0xD3
        // maps to 0xD2, and every other accepted byte maps to itself.
        const int expected = id < 0x80 ? 0x00 : id < 0xC0 ? 0x80 : id >= 0xFE ? 0xFE : id == 0xD3 ? 0xD2 : id;
        EXPECT_EQ(defaultId(byte), expected);
    }
}

TEST(CodersTest, ErrorRecords)
{
    EXPECT_EQ(hex(written([](io::OutputStream& out) { encode(ErrorInfo(1, "no"), out); })), "02 0A 01 C1 04 6E 6F");
    EXPECT_EQ(hex(written([](io::OutputStream& out) { encode(ErrorInfo(0, ""), out); })), "00 06 01 C1 00");
    // Unknown members are skipped; the members end exactly at the size.
    Input in(bytes("02 10 02 C3 02 01 C1 04 6E 6F FF"));
    ErrorInfo info;
    // Ten bytes are counted, and the trailing FF stays unread.
    EXPECT_EQ(decode(info, in.stream(), 100), 10u);
    EXPECT_EQ(info.sequence, 1u);
    EXPECT_EQ(info.message, "no");

    // Records are ordered by sequence first and then by message.
    EXPECT_TRUE(ErrorInfo(1, "b") < ErrorInfo(2, "a"));
    EXPECT_TRUE(ErrorInfo(1, "a") < ErrorInfo(1, "ab"));
    EXPECT_FALSE(ErrorInfo(1, "a") < ErrorInfo(1, "a"));
    // 0xFFFFFFFF is not below 1, so the sequence is compared as an unsigned value.
    EXPECT_FALSE(ErrorInfo(0xFFFFFFFFu, "") < ErrorInfo(1, "z"));
}

TEST(CodersTest, VerifyId)
{
    {
        Input in(bytes("C1 06 61 62 63"));
        // A mismatched id fails without the id byte being consumed.
        EXPECT_EQ(failureOf([&] { verifyId(ID_STRUCT, in.stream(), 10); }),
                  "UnexpectedId: Expected id 0xcc, seen 0xc1.");
        EXPECT_EQ(in.consumed(), 0u);
    }
    {
        Input in(bytes("FB 02 0A 01 C1 04 6E 6F"));
        // An error marker where a structure is expected makes verifyId read the whole eight-byte
        // record and throw it as an ErrorResponse carrying its sequence and message.
        try {
            verifyId(ID_STRUCT, in.stream(), 100);
            ADD_FAILURE() << "no exception";
        } catch (const ErrorResponse& e) {
            EXPECT_EQ(e.sequence(), 1u);
            EXPECT_EQ(e.message(), "no");
        }
        EXPECT_EQ(in.consumed(), 8u);
    }
    {
        Input in(bytes("FA 02 0A 01 C1 04 6E 6F"));
        // The fatal marker, met here where a member id was expected, is read whole in the same way
        // and thrown as a FatalResponse.
        EXPECT_EQ(failureOf([&] { verifyId(ID_MEMBER, in.stream(), 100); }), "FatalResponse: no");
        EXPECT_EQ(in.consumed(), 8u);
    }
    {
        // Expected as an id, the marker is just taken.
        Input in(bytes("FB 02 0A 01 C1 04 6E 6F"));
        std::uint8_t seen = 0;
        EXPECT_EQ(verifyId(seen, ID_ERROR, in.stream(), 100), 1u);
        EXPECT_EQ(seen, 0xFB);
        EXPECT_EQ(in.consumed(), 1u);
    }
    {
        Input in(bytes("85"));
        std::uint8_t seen = 0;
        // The limit of 1 is exactly the id byte, and seen keeps the raw byte 0x85 rather than its
        // default id.
        EXPECT_EQ(verifyId(seen, ID_SMALL_UNSIGNED, in.stream(), 1), 1u);
        EXPECT_EQ(seen, 0x85);
    }
}

// A reader by name, for the tables of failures and limits.
typedef std::function<std::uint64_t(io::InputStream&, std::uint64_t)> Reader;

// Wraps decode for T into a Reader that drops the value and returns the count.
template <class T>
Reader reader()
{
    return [](io::InputStream& in, std::uint64_t limit) {
        T value{};
        return decode(value, in, limit);
    };
}

const std::map<std::string, Reader>& readers()
{
    // The table is built once on first use; its keys are the names used by the failure and limit
    // tables below.
    static const std::map<std::string, Reader> table = {
        {"u8", reader<std::uint8_t>()},
        {"u16", reader<std::uint16_t>()},
        {"u32", reader<std::uint32_t>()},
        {"u64", reader<std::uint64_t>()},
        {"s8", reader<std::int8_t>()},
        {"s16", reader<std::int16_t>()},
        {"s32", reader<std::int32_t>()},
        {"s64", reader<std::int64_t>()},
        {"size", [](io::InputStream& in, std::uint64_t limit) {
             std::uint64_t size = 0;
             return decodeSize(size, in, limit);
         }},
        {"double", reader<double>()},
        {"string", reader<std::string>()},
        {"ip", reader<net::IpAddress>()},
        {"netmask", reader<net::Netmask>()},
        {"error", reader<ErrorInfo>()},
        {"flag", [](io::InputStream& in, std::uint64_t limit) {
             std::vector<std::uint8_t> flags;
             return decodeFlag(flags, in, limit);
         }},
        {"idex", [](io::InputStream& in, std::uint64_t limit) {
             std::vector<std::uint8_t> id;
             return decodeIdEx(id, in, limit);
         }},
        {"id", [](io::InputStream& in, std::uint64_t limit) {
             std::uint8_t id = 0;
             return decodeId(id, in, limit);
         }},
        {"verify-cc", [](io::InputStream& in, std::uint64_t limit) { return verifyId(ID_STRUCT, in, limit); }},
        {"skip", [](io::InputStream& in, std::uint64_t limit) { return skipByType(in, limit); }},
    };
    return table;
}

// One failing read: the reader's name in the table, the input, the limit, the expected failure
// text, and the bytes taken before the failure.
struct FailureRow {
    const char* reader;
    const char* wire;
    std::uint64_t limit;
    const char* failure;
    std::uint64_t consumed;
};

TEST(CodersTest, ReadFailures)
{
    // Neighbouring rows often differ in one thing. A netmask with empty input fails the limit at 8
    // but reaches the end of input at 9. A 9-byte netmask is OutOfRange at limit 9 but
    // SizeLimitExceeded at 8. The netmask failures consume nothing, while the string and ip
    // readers take their first byte first.
    const FailureRow rows[] = {
        {"u16", "7F FF FF 02", 10, "SerializeError: More data announced than would fit in the provided integer type.", 3},
        {"u8", "01 03 00", 10, "SerializeError: More data announced than would fit in the provided integer type.", 2},
        {"u32", "FF FF FF FF 3F 00", 10, "SerializeError: More data announced than would fit in the provided integer type.", 5},
        {"s64", "FF FF FF FF FF FF FF FF FF FF 00", 20, "SerializeError: More data announced than would fit in the provided integer type.", 10},
        {"u16", "82", 10, "SerializeError: Negative sign encountered where an unsigned value was expected.", 1},
        {"s16", "7F FF 0E", 10, "OutOfRange: Out of range: unsigned", 3},
        {"s8", "FF 06", 10, "OutOfRange: Out of range: unsigned", 2},
        {"u64", "01 02", 1, "SizeLimitExceeded: Size limit exceeded: integer", 1},
        {"u64", "01 02", 0, "SizeLimitExceeded: Size limit exceeded: integer", 0},
        {"u64", "", 5, "PrematureEndOfFile: Premature EOF deserializing: integer (first byte)", 0},
        {"size", "01", 5, "PrematureEndOfFile: Premature EOF deserializing: integer (follow-up byte)", 1},
        {"double", "01 01 80", 0, "SizeLimitExceeded: Size limit exceeded: floating point type", 0},
        {"double", "", 5, "PrematureEndOfFile: Premature EOF deserializing: floating point type", 0},
        {"double", "47 03 CC CC CC CC CC CC D0", 8, "SizeLimitExceeded: Size limit exceeded: floating point type", 1},
        {"double", "47 03 CC", 9, "PrematureEndOfFile: Premature EOF deserializing: floating point type", 3},
        {"double", "01", 9, "PrematureEndOfFile: Premature EOF deserializing: floating point type", 1},
        {"string", "06 61 62 63", 3, "SizeLimitExceeded: Size limit exceeded: string", 1},
        {"string", "06 61", 10, "PrematureEndOfFile: Premature EOF deserializing: string", 2},
        {"ip", "20", 0, "SizeLimitExceeded: Size limit exceeded: ip address", 0},
        {"ip", "", 5, "PrematureEndOfFile: Premature EOF deserializing: ip address", 0},
        {"ip", "00 0A 01 02 03", 4, "SizeLimitExceeded: Size limit exceeded: ip address", 1},
        {"ip", "80 00 00", 16, "SizeLimitExceeded: Size limit exceeded: ip address", 1},
        {"ip", "00 0A 01", 10, "ParseFailed: Premature EOF", 3},
        {"netmask", "", 8, "SizeLimitExceeded: Size limit exceeded: netmask", 0},
        {"netmask", "", 9, "PrematureEndOfFile: Premature EOF deserializing: netmask", 0},
        {"netmask", "D8 C0 A8 01", 3, "SizeLimitExceeded: Size limit exceeded: netmask", 0},
        {"netmask", "D8 C0 A8", 10, "PrematureEndOfFile: Premature EOF deserializing: netmask", 3},
        {"netmask", "E1 01 02 03 04 05", 10, "OutOfRange: Out of range: netmask", 0},
        {"netmask", "FF 01 02 03 04 05 06 07 08", 9, "OutOfRange: Out of range: netmask", 0},
        {"netmask", "FF 01 02 03 04 05 06 07 08", 8, "SizeLimitExceeded: Size limit exceeded: netmask", 0},
        {"flag", "FF FF 06", 2, "SizeLimitExceeded: Size limit exceeded: flag", 2},
        {"flag", "FF", 5, "PrematureEndOfFile: Premature EOF deserializing: flag", 1},
        {"flag", "02", 0, "SizeLimitExceeded: Size limit exceeded: flag", 0},
        {"idex", "C0 10 20", 3, "SizeLimitExceeded: Size limit exceeded: extended id", 0},
        {"idex", "10", 1, "SizeLimitExceeded: Size limit exceeded: extended id", 0},
        {"idex", "C0", 10, "PrematureEndOfFile: Premature EOF deserializing: extended id", 1},
        {"id", "C1", 0, "SizeLimitExceeded: Size limit exceeded: id type", 0},
        {"id", "", 1, "PrematureEndOfFile: Premature EOF deserializing: id type", 0},
        {"verify-cc", "CC", 0, "SizeLimitExceeded: Size limit exceeded: id type", 0},
        {"verify-cc", "", 1, "PrematureEndOfFile: Premature EOF deserializing: id type", 0},
        {"verify-cc", "C7", 1, "OutOfRange: Out of range: default id", 0},
        {"verify-cc", "FB 02 0A 01 C1 04 6E 6F", 7, "SizeLimitExceeded: Size limit exceeded: error response", 3},
        {"error", "02 0A 01 C1 04 6E 6F", 6, "SizeLimitExceeded: Size limit exceeded: error response", 2},
        // A marker inside an error record is no record of its own.
        {"error", "02 0A FB 02 0A 01 C1", 20, "UnexpectedId: Expected id 0x0, seen 0xfb.", 2},
        {"error", "02 0A 01 FA 00 06 01", 20, "UnexpectedId: Expected id 0xc1, seen 0xfa.", 3},
        {"skip", "FC", 5, "OutOfRange: Out of range: skip", 1},
        {"skip", "FA 02 0A 01 C1 04 6E 6F", 10, "OutOfRange: Out of range: skip", 1},
        {"skip", "D3", 5, "OutOfRange: Out of range: skip", 1},
        {"skip", "C7", 5, "OutOfRange: Out of range: default id", 1},
        {"skip", "C1 06 61 62 63", 4, "SizeLimitExceeded: Size limit exceeded: skip", 2},
        {"skip", "CA 06 C3 02 82 04", 5, "SizeLimitExceeded: Size limit exceeded: skip", 3},
        {"skip", "C1 06 61", 10, "ParseFailed: Premature EOF", 3},
    };
    // Each row reads a fresh input once and checks both the failure text and the bytes consumed.
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(std::string(row.reader) + " " + row.wire + " limit " + std::to_string(row.limit));
        Input in(bytes(row.wire));
        EXPECT_EQ(failureOf([&] { readers().at(row.reader)(in.stream(), row.limit); }), row.failure);
        EXPECT_EQ(in.consumed(), row.consumed);
    }
}

TEST(CodersTest, SkipByType)
{
    // Each kind skipByType accepts, with the total it must return: the id byte, any size, element
    // ids or extended id, and then the body.
    const std::pair<const char*, std::uint64_t> rows[] = {
        {"C1 06 61 62 63", 5},
        {"CB 08 C1 C1 02 61 02 62", 8},
        {"CB 00", 2},
        {"CA 04 C3 02 82", 5},
        {"CA 00", 2},
        {"05", 1},
        {"85", 1},
        {"D0", 1},
        {"FE", 1},
        {"FF", 1},
        {"C0 C0 10 20 02 AA", 6},
        {"C2 59 08", 3},
        {"C3 82", 2},
        {"C4 20", 2},
        {"C4 00 0A 01 02 03", 6},
        {"C5 00 0A 01 02 03 32", 7},
        {"C6 D8 C0 A8 01", 5},
        {"CD 01 01 80", 4},
        {"CE 80", 2},
        {"CF 47 03 CC CC CC CC CC CC D0", 10},
        {"CC 04 01 81", 4},
        {"C8 02 61", 3},
        {"C9 00", 2},
        {"D1 04 AA BB", 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.first);
        // A trailing 77 is added, so a skip that read too far would show in consumed().
        Input in(bytes(std::string(row.first) + " 77"));
        // The limit of 100 is above every row, so only the byte counting is tested.
        EXPECT_EQ(skipByType(in.stream(), 100), row.second);
        EXPECT_EQ(in.consumed(), row.second);
    }
}

// Values every reader of the table reads whole: over a stream cut anywhere
// before their end, with the limit at the cut, the failure is the limit's.
TEST(CodersTest, StreamEndingAtTheLimitIsSizeLimitExceeded)
{
    const std::pair<const char*, const char*> samples[] = {
        {"u64", "7F FF FF FF FF FF FF FF FF 06"},
        {"s16", "81 01 08"},
        {"double", "47 03 CC CC CC CC CC CC D0"},
        {"string", "06 61 62 63"},
        {"ip", "00 0A 01 02 03"},
        {"ip", "80 20 01 0D B8 00 00 00 00 00 00 00 00 00 00 00 01"},
        {"netmask", "D8 C0 A8 01"},
        {"netmask", "20 20 01 0D B8"},
        {"flag", "03 09 18"},
        {"error", "02 0A 01 C1 04 6E 6F"},
        {"idex", "C0 10 20 02"},
        {"verify-cc", "FB 02 0A 01 C1 04 6E 6F"},
        {"skip", "C0 C0 10 20 02 AA"},
        {"skip", "CB 08 C1 C1 02 61 02 62"},
        {"skip", "CA 04 C3 02 82"},
        {"skip", "C5 00 0A 01 02 03 32"},
        {"skip", "C6 D8 C0 A8 01"},
        {"skip", "CF 47 03 CC CC CC CC CC CC D0"},
        {"skip", "CC 0C 01 81 02 C1 02 61"},
    };
    for (const auto& sample : samples) {
        const std::string wire = bytes(sample.second);
        const Reader& read = readers().at(sample.first);
        // An empty input reads as an empty flag set (FlagSets reads "" back as {}), so flag starts
        // at cut 1.
        for (std::uint64_t cut = std::string(sample.first) == "flag" ? 1 : 0; cut < wire.size(); ++cut) {
            SCOPED_TRACE(std::string(sample.first) + " " + sample.second + " cut at " + std::to_string(cut));
            Input shortened(wire.substr(0, cut));
            // With the stream and the limit ending at the same byte, the reader must report the
            // limit before it runs into the end of input.
            const std::string failure = failureOf([&] { read(shortened.stream(), cut); });
            EXPECT_EQ(failure.compare(0, 18, "SizeLimitExceeded:"), 0) << failure;
            // The same limit over the whole wire must fail in the same way, without reading past
            // the limit.
            Input whole(wire);
            EXPECT_EQ(failureOf([&] { read(whole.stream(), cut); }).compare(0, 18, "SizeLimitExceeded:"), 0);
            EXPECT_LE(whole.consumed(), cut);
        }
    }
}

} // namespace
} // namespace test
} // namespace serialize
} // namespace tamrix
