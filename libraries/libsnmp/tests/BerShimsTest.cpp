/*
 * Checks the BER encoders and decoders for SNMP values in both directions. Each table pairs a
 * value with its exact bytes: the value is printed and compared, then the bytes are parsed back
 * into a target preset to a different value. Reads are also tried on forms the printers never
 * produce, such as padded or longer encodings. Further tables check that each malformed input
 * fails with its exact ParseFailed message.
 */
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/SmiShims.h"
#include "libsnmp/shims/ValueShim.h"

#include "SnmpTestSupport.h"

#include "libdebug/tests/MessageOf.h"
#include "libio/IoException.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tamrix {
namespace snmp {
namespace shims {
namespace {

using debug::test::messageOf;
using test::parsed;
using test::printed;

// Lengths up to 127 are one byte. Larger lengths start with 0x80 plus the count of bytes that
// follow, then the big-endian value: 128 takes one more byte ("81 80") and 65536 takes three ("83
// 01 00 00").
TEST(BerShimsTest, LengthsPrintInTheShortestForm)
{
    const struct {
        uint32_t length;
        const char* bytes;
    } table[] = {
        {0, "00"},          {127, "7F"},          {128, "81 80"},          {255, "81 FF"},
        {256, "82 01 00"}, {65535, "82 FF FF"}, {65536, "83 01 00 00"}, {16777216, "84 01 00 00 00"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(printed(out::asn1_length(row.length)), row.bytes);
        // The target starts at 1, not 0, so the row for length 0 shows that the read really wrote
        // it.
        uint32_t length = 1;
        parsed(row.bytes, in::asn1_length(length));
        EXPECT_EQ(length, row.length);
    }
    uint32_t length = 0;
    // The reader takes the long form even when the short form would do: "81 05" is 5 in one extra
    // byte.
    parsed("81 05", in::asn1_length(length));
    EXPECT_EQ(length, 5u);
    // Four length bytes is the most accepted, and they reach the full uint32 range.
    parsed("84 FF FF FF FF", in::asn1_length(length));
    EXPECT_EQ(length, 4294967295u);
}

TEST(BerShimsTest, IntegersPrintAndRead)
{
    // The first byte is the content length. The contents are the shortest two's-complement form,
    // so 128 needs a leading 00 to keep the sign bit clear, and -129 needs FF 7F.
    const struct {
        int32_t value;
        const char* bytes;
    } table[] = {
        {0, "01 00"},       {127, "01 7F"},       {128, "02 00 80"},
        {-1, "01 FF"},      {-128, "01 80"},      {-129, "02 FF 7F"},
        {2147483647, "04 7F FF FF FF"},           {-2147483647 - 1, "04 80 00 00 00"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(printed(out::smi_integer32(row.value)), row.bytes) << row.value;
        int32_t value = 1;
        parsed(row.bytes, in::smi_integer32(value));
        EXPECT_EQ(value, row.value);
    }
    int32_t value = 1;
    // A redundant leading zero byte is read, even though the result fits in four bytes.
    parsed("05 00 7F FF FF FF", in::smi_integer32(value));
    EXPECT_EQ(value, 2147483647);
    // A zero-length integer reads as 0. The test expects parsed to return 1, which matches the one
    // byte left after the empty contents.
    EXPECT_EQ(parsed("00 33", in::smi_integer32(value)), 1);
    EXPECT_EQ(value, 0);
}

TEST(BerShimsTest, UnsignedNumbersPrintAndRead)
{
    // Unsigned values are written as non-negative BER integers. Any value with its top bit set
    // gains a 00 byte: 255 is "02 00 FF" and 2^32-1 takes five content bytes.
    const struct {
        uint32_t value;
        const char* bytes;
    } table[] = {
        {0, "01 00"}, {255, "02 00 FF"}, {4294967295u, "05 00 FF FF FF FF"}, {0x12345, "03 01 23 45"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(printed(out::smi_unsigned32(row.value)), row.bytes);
        uint32_t value = 1;
        parsed(row.bytes, in::smi_unsigned32(value));
        EXPECT_EQ(value, row.value);
    }
    // On reading, a negative encoding wraps modulo 2^32: "01 FF" (-1) and "04 FF FF FF FE" (-2)
    // become 4294967295 and 4294967294. Leading zero bytes beyond five are accepted, and an empty
    // content reads as 0.
    const struct {
        const char* bytes;
        uint32_t value;
    } reads[] = {{"01 FF", 4294967295u}, {"06 00 00 FF FF FF FF", 4294967295u}, {"00", 0}, {"04 FF FF FF FE", 4294967294u}};
    for (const auto& row : reads) {
        uint32_t value = 1;
        parsed(row.bytes, in::smi_unsigned32(value));
        EXPECT_EQ(value, row.value) << row.bytes;
    }
    EXPECT_EQ(printed(out::smi_unsigned64(18446744073709551615ul)), "09 00 FF FF FF FF FF FF FF FF");
    uint64_t big = 0;
    parsed("01 FF", in::smi_unsigned64(big));
    EXPECT_EQ(big, 18446744073709551615ul);
    // Nine bytes with a leading zero carry the full 64-bit range: 2^63 + 1.
    parsed("09 00 80 00 00 00 00 00 00 01", in::smi_unsigned64(big));
    EXPECT_EQ(big, 9223372036854775809ul);
}

TEST(BerShimsTest, ObjectIdsPrintAndRead)
{
    // The first two arcs X.Y are packed into one sub-identifier 40*X+Y, and each sub-identifier is
    // written in base 128 with the high bit set on every byte but the last. So 1.3 becomes 43
    // (2B), and 2.999 becomes 1079 = 8*128+55, giving "88 37".
    const struct {
        const char* id;
        const char* bytes;
    } table[] = {
        {"1.3.6.1", "03 2B 06 01"},
        {"2.999.3", "03 88 37 03"},
        {"1.39", "01 4F"},
        {"0.0", "01 00"},
        {"1.3.6.1.4.1.4294967295", "0A 2B 06 01 04 01 8F FF FF FF 7F"},
        {"2.4294967215", "05 8F FF FF FF 7F"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(printed(out::smi_object_id(data::toObjectId(row.id))), row.bytes) << row.id;
        data::ObjectId id;
        parsed(row.bytes, in::smi_object_id(id));
        EXPECT_EQ(data::toString(id), row.id);
    }
    // Reading replaces the target's contents: a zero-length id leaves it empty even though it held
    // one arc.
    data::ObjectId id{1};
    parsed("00", in::smi_object_id(id));
    EXPECT_TRUE(id.empty());

    // 127 sub-identifiers give 128 arcs; one more is too long.
    std::string longest = "7F 2B";
    for (int i = 0; i < 126; ++i)
        longest += " 01";
    parsed(longest, in::smi_object_id(id));
    EXPECT_EQ(id.size(), 128u);
    // A length of 128 needs the long form "81 80". Its 129 arcs are one past the limit, so the
    // read is refused.
    std::string tooLong = "81 80 2B";
    for (int i = 0; i < 127; ++i)
        tooLong += " 01";
    EXPECT_EQ(messageOf([&] { parsed(tooLong, in::smi_object_id(id)); }), "SMIv2 object id too long");

    const struct {
        data::ObjectId id;
        const char* error;
    } refused[] = {
        {{1}, "SMIv2 object id too short"},
        {data::ObjectId(129, 1), "SMIv2 object id too long"},
        {{3, 1}, "SMIv2 object id invalid"},
        {{1, 40}, "SMIv2 object id invalid"},
        {{2, 4294967216u}, "SMIv2 object id invalid"},
    };
    for (const auto& row : refused)
        EXPECT_EQ(messageOf([&] { printed(out::smi_object_id(row.id)); }), row.error);
}

TEST(BerShimsTest, ValuesPrintAndRead)
{
    using data::Value;
    // Each row's bytes are the type tag followed by the length and contents that value_shim
    // writes. The NULL and exception values carry an empty content.
    const struct {
        Value value;
        const char* bytes;
    } table[] = {
        {Value(), "05 00"},
        {test::integer(-129), "02 02 FF 7F"},
        {Value::make<data::VALUE_UNSIGNED32>(255u), "42 02 00 FF"},
        {Value::make<data::VALUE_COUNTER32>(1u), "41 01 01"},
        {Value::make<data::VALUE_COUNTER64>(18446744073709551615ul), "46 09 00 FF FF FF FF FF FF FF FF"},
        {Value::make<data::VALUE_TIMETICKS>(base::Timediff(2.0)), "43 02 00 C8"},
        {Value::make<data::VALUE_IPADDRESS>(net::IpAddress("127.0.0.1")), "40 04 7F 00 00 01"},
        {test::oid("1.3.6.1"), "06 03 2B 06 01"},
        {test::octets("ab"), "04 02 61 62"},
        {Value::make<data::VALUE_OPAQUE>(data::OctetString{0x9F, 0x78}), "44 02 9F 78"},
        {Value::make<data::VALUE_NO_SUCH_OBJECT>(), "80 00"},
        {Value::make<data::VALUE_NO_SUCH_INSTANCE>(), "81 00"},
        {Value::make<data::VALUE_END_OF_MIB_VIEW>(), "82 00"},
    };
    for (const auto& row : table) {
        // The type and the value are printed separately and joined with a space, so they can be
        // compared with the row as one string.
        const std::string bytes = printed(out::value_type_shim(row.value.type())) + " " + printed(out::value_shim(row.value));
        EXPECT_EQ(bytes, row.bytes);
        data::ValueType type = data::VALUE_NULL;
        // The target starts as an integer, so a row whose read wrote nothing would fail the type
        // check.
        Value value = test::integer(99);
        const test::Bytes input = test::bytes(row.bytes);
        io::MemoryDevice device(input.data(), input.size());
        io::InputStream stream(device);
        // The value reader needs the type read first, because the contents alone do not say which
        // kind of value they hold.
        stream >> in::value_type_shim(type) >> in::value_shim(value, type);
        EXPECT_EQ(value.type(), row.value.type()) << row.bytes;
        EXPECT_TRUE(value == row.value) << row.bytes;
    }

    // TimeTicks are hundredths of a second, rounded down and wrapped at 2^32.
    EXPECT_EQ(printed(out::value_shim(Value::make<data::VALUE_TIMETICKS>(base::Timediff(1.234)))), "01 7B");
    // 1.239 s is 123.9 hundredths, rounded down to 123 (7B), the same as 1.234 s.
    EXPECT_EQ(printed(out::value_shim(Value::make<data::VALUE_TIMETICKS>(base::Timediff(1.239)))), "01 7B");
    // Ticks read back as seconds are written as the same ticks, although
    // 1.15 * 100 falls just short of 115 in binary.
    for (const char* ticks : {"01 73", "03 3A 2F 07", "05 00 FF FF FF FF"}) {
        Value read;
        parsed(ticks, in::value_shim(read, data::VALUE_TIMETICKS));
        EXPECT_EQ(printed(out::value_shim(read)), ticks);
    }
    // 42949672.96 s is exactly 2^32 hundredths. Adding 0.04 s wraps to 4 ticks.
    EXPECT_EQ(printed(out::value_shim(Value::make<data::VALUE_TIMETICKS>(base::Timediff(42949672.96 + 0.04)))), "01 04");
    const Value v6 = Value::make<data::VALUE_IPADDRESS>(net::IpAddress("::1"));
    // An IPv6 address is written as 16 raw bytes (length 10 hex). Reading that length gives back
    // the same address under the IpAddress type.
    EXPECT_EQ(printed(out::value_shim(v6)), "10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01");
    Value v;
    parsed("10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01", in::value_shim(v, data::VALUE_IPADDRESS));
    EXPECT_TRUE(v == v6);
    // 65535 bytes is the longest octet string, with the three-byte length "82 FF FF". One byte
    // more is refused on printing.
    EXPECT_EQ(printed(out::value_shim(test::octets(std::string(65535, 'x')))).substr(0, 8), "82 FF FF");
    EXPECT_EQ(messageOf([] { printed(out::value_shim(test::octets(std::string(65536, 'x')))); }),
              "SMIv2 octet string too long");
}

TEST(BerShimsTest, ReadFailures)
{
    data::SmiType type = data::SMI_NULL;
    data::ValueType kind = data::VALUE_NULL;
    data::Value value = test::integer(1);
    unsigned int tag = 0;
    uint32_t length = 0;
    int32_t i32 = 0;
    uint32_t u32 = 0;
    data::ObjectId id;
    data::OctetString octets;
    // Each shim holds a reference to one of the locals above, so those locals must outlive the
    // table.
    const struct {
        const char* bytes;
        const io::input_shim& shim;
        const char* error;
    } table[] = {
        {"", in::asn1_tag(tag), "Premature EOF"},
        {"1F", in::asn1_tag(tag), "ASN.1 tag unsupported"},
        {"47", in::smi_type(type), "SMIv2 type unsupported"},
        {"04", in::require_smi_type(data::SMI_OBJECT_ID), "SMIv2 OBJECT IDENTIFIER expected"},
        {"80", in::asn1_length(length), "ASN.1 length has zero bytes"},
        {"85", in::asn1_length(length), "ASN.1 length has too many bytes"},
        {"82 01", in::asn1_length(length), "Premature EOF"},
        {"05 00 80 00 00 00", in::smi_integer32(i32), "SMIv2 integer overflow"},
        {"05 FF FF FF FF FF", in::smi_integer32(i32), "SMIv2 integer overflow"},
        {"02 01", in::smi_integer32(i32), "Premature EOF"},
        {"05 01 00 00 00 00", in::smi_unsigned32(u32), "SMIv2 unsigned integer overflow"},
        {"05 FF FF FF FF FF", in::smi_unsigned32(u32), "SMIv2 unsigned integer overflow"},
        {"01 88", in::smi_object_id(id), "SMIv2 object id invalid"},
        {"06 90 80 80 80 80 00", in::smi_object_id(id), "SMIv2 object id overflow"},
        {"03 2B 06", in::smi_object_id(id), "Premature EOF"},
        {"83 01 00 00", in::smi_octet_string(octets), "SMIv2 octet string has too many bytes"},
        {"03 61 62", in::smi_octet_string(octets), "Premature EOF"},
        {"01 00", in::smi_null(), "SMIv2 null with nonzero length"},
        {"30", in::value_type_shim(kind), "SNMP value type invalid"},
        {"05 01 02 03 04 05", in::value_shim(value, data::VALUE_IPADDRESS), "SMIv2 IpAddress invalid"},
        {"01 00", in::value_shim(value, data::VALUE_NO_SUCH_OBJECT), "SMIv2 null with nonzero length"},
    };
    for (const auto& row : table) {
        // Every row must throw a ParseFailed. A row that parses without one is reported as a
        // failure, showing the bytes.
        try {
            parsed(row.bytes, row.shim);
            ADD_FAILURE() << row.bytes << ": no exception";
        } catch (const io::ParseFailed& e) {
            EXPECT_EQ(e.message(), row.error) << row.bytes;
        }
    }
    // A failed value leaves its target NULL.
    EXPECT_EQ(value.type(), data::VALUE_NULL);
}

TEST(BerShimsTest, LimitChargesTheContainer)
{
    // limit subtracts every byte the inner shim reads, the length byte included, from the
    // container's remaining count. Three bytes use up exactly 3, while a budget of 2 is exceeded.
    uint32_t remaining = 3;
    int32_t value = 0;
    parsed("02 01 05", in::limit(in::smi_integer32(value), remaining));
    EXPECT_EQ(remaining, 0u);
    remaining = 2;
    EXPECT_EQ(messageOf([&] { parsed("02 01 05", in::limit(in::smi_integer32(value), remaining)); }),
              "SMIv2 value exceeds indicated length");
}

} // namespace
} // namespace shims
} // namespace snmp
} // namespace tamrix
