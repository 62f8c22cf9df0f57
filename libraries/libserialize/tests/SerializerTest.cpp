// Typed values, structures, lists and maps of the tagged serialisation, byte
// for byte in both directions, with their failures; the element bound of
// lists and maps; the stream shims.
#include "libserialize/Shims.h"
#include "libserialize/proto/Serializer.h"
#include "libserialize/tests/Wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace serialize {
namespace test {

// A structure with two small members, and one holding every kind of member.
struct Pair {
    // Members 1 and 2; a member holding zero is cleared and is not written.
    std::uint16_t first = 0;
    std::uint16_t second = 0;
};

// Members 1 to 7 in declaration order, covering a nested structure, a string, a map, lists, an
// address and a bool.
struct Record {
    Pair pair;
    std::string name;
    std::map<std::string, std::string> parameters;
    std::vector<std::int32_t> numbers;
    net::IpAddress address;
    bool flag = false;
    std::vector<Pair> pairs;
};

// Used by checkValue's == and by EXPECT_EQ on Pair.
bool operator==(const Pair& a, const Pair& b)
{
    return a.first == b.first && a.second == b.second;
}

} // namespace test

namespace proto {

template <>
std::uint64_t serializeStruct<test::Pair>(const test::Pair& value, io::OutputStream& out)
{
    // The sum of both members' counts is the body size; serializeMember writes nothing for a zero
    // member, so Pair{0, 0} has an empty body.
    return serializeMember(1, value.first, out) + serializeMember(2, value.second, out);
}

template <>
std::uint64_t deserializeMember<test::Pair>(test::Pair& value, std::uint8_t number, io::InputStream& in,
                                            std::uint64_t limit)
{
    // Dispatches on the member number read from the wire, so the number alone picks the field and
    // members may arrive in any order.
    switch (number) {
    case 1:
        return deserializeValue(value.first, in, limit);
    case 2:
        return deserializeValue(value.second, in, limit);
    default:
        // Unknown numbers are passed over by their id, and a member whose id has no skip case
        // fails as OutOfRange ("CC 04 05 FC").
        return skipMember(in, limit);
    }
}

template <>
std::uint64_t serializeStruct<test::Record>(const test::Record& value, io::OutputStream& out)
{
    // Written in member-number order, with each empty member left out.
    return serializeMember(1, value.pair, out) + serializeMember(2, value.name, out) +
           serializeMember(3, value.parameters, out) + serializeMember(4, value.numbers, out) +
           serializeMember(5, value.address, out) + serializeMember(6, value.flag, out) +
           serializeMember(7, value.pairs, out);
}

template <>
std::uint64_t deserializeMember<test::Record>(test::Record& value, std::uint8_t number, io::InputStream& in,
                                              std::uint64_t limit)
{
    switch (number) {
    case 1:
        return deserializeValue(value.pair, in, limit);
    case 2:
        return deserializeValue(value.name, in, limit);
    case 3:
        return deserializeValue(value.parameters, in, limit);
    case 4:
        return deserializeValue(value.numbers, in, limit);
    case 5:
        return deserializeValue(value.address, in, limit);
    case 6:
        return deserializeValue(value.flag, in, limit);
    case 7:
        return deserializeValue(value.pairs, in, limit);
    default:
        // Member 9 in StructureReading takes this path.
        return skipMember(in, limit);
    }
}

} // namespace proto

namespace test {
namespace {

// Inside gtest macros, a comma in template arguments would split the macro arguments, and these
// names avoid that.
typedef std::map<std::string, std::string> StringMap;
typedef std::map<std::uint32_t, bool> NumberMap;
using proto::Deserializer;
using proto::Serializer;

// Writes the value, reads the wire form back into a value that started
// different, and compares.
template <class T>
void checkValue(const T& value, bool withoutId, const char* wire, const T& other)
{
    SCOPED_TRACE(wire);
    const std::string expected = bytes(wire);
    std::uint64_t count = 0;
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { count = Serializer<T>()(value, out, withoutId); })),
              hex(expected));
    EXPECT_EQ(count, expected.size());
    // A trailing 77 shows whether the reader stops at the end of the value.
    Input in(expected + bytes("77"));
    // It starts from a different value, so a read that changed nothing would fail.
    T back = other;
    EXPECT_EQ(Deserializer<T>()(back, in.stream(), 100, withoutId), expected.size());
    EXPECT_EQ(in.consumed(), expected.size());
    EXPECT_TRUE(back == value);
}

TEST(SerializerTest, TypedValues)
{
    // Unsigned values up to 63 fit in the id byte itself (5 is 85 and 63 is BF), while 64 and
    // above take id C2 and a body.
    checkValue<std::uint32_t>(5, false, "85", 1);
    checkValue<std::uint32_t>(63, false, "BF", 1);
    checkValue<std::uint32_t>(64, false, "C2 01 02", 1);
    checkValue<std::uint32_t>(300, false, "C2 59 08", 1);
    // Without the id, 5 is written as its plain body.
    checkValue<std::uint32_t>(5, true, "0A", 1);
    checkValue<std::uint8_t>(0, false, "80", 1);
    checkValue<std::uint64_t>(1ull << 40, false, "C2 01 01 01 01 01 80", 1);
    // Signed 1 and -1 take C3 and a body; there is no one-byte form for them.
    checkValue<std::int32_t>(1, false, "C3 02", 0);
    checkValue<std::int32_t>(-1, false, "C3 82", 0);
    checkValue<std::int16_t>(-1, true, "82", 0);
    // A boolean is the id alone, FF or FE, and withoutId changes nothing.
    checkValue(true, false, "FF", false);
    checkValue(false, false, "FE", true);
    checkValue(true, true, "FF", false);
    // A list of booleans is the size, a single element id FE, and then each element as its own id
    // byte.
    checkValue(std::vector<bool>{true, false}, false, "CA 04 FE FF FE", std::vector<bool>{true});
    checkValue(false, true, "FE", true);
    // Doubles, timestamps and time differences share the floating body, under ids CF, CE and CD.
    checkValue(1.0, false, "CF 01 01 80", 0.0);
    checkValue(1.0, true, "01 01 80", 0.0);
    checkValue(base::Timestamp(1.0), false, "CE 01 01 80", base::Timestamp(5.0));
    checkValue(base::Timediff(1.0), false, "CD 01 01 80", base::Timediff(5.0));
    checkValue(base::Timediff(-2.5), false, "CD 81 02 A0", base::Timediff(5.0));
    checkValue(base::Timediff(-2.5), true, "81 02 A0", base::Timediff(5.0));
    checkValue(base::Timediff(), false, "CD 80", base::Timediff(5.0));
    checkValue(std::string("abc"), false, "C1 06 61 62 63", std::string("x"));
    checkValue(std::string("abc"), true, "06 61 62 63", std::string("x"));
    // A socket address is the IP body followed by the port as an unsigned body.
    checkValue(net::SocketAddress(net::IpAddress("10.1.2.3"), 25), false, "C5 00 0A 01 02 03 32",
               net::SocketAddress());
    checkValue(net::SocketAddress(net::IpAddress("::1"), 11223), true, "A0 2F 5F 02", net::SocketAddress());
    checkValue(net::IpAddress("127.0.0.1"), false, "C4 20", net::IpAddress("1.2.3.4"));
    checkValue(net::EmailAddress("a@b"), false, "C8 06 61 40 62", net::EmailAddress("x@y"));
    checkValue(net::EmailAddress(), false, "C8 00", net::EmailAddress("x@y"));
    checkValue(net::DomainName("example.org"), false, "C9 16 65 78 61 6D 70 6C 65 2E 6F 72 67", net::DomainName("x"));

    // Netmasks have no equality of their own: compared by text.
    const net::Netmask mask(net::IpAddress("192.168.1.0"), 24);
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { Serializer<net::Netmask>()(mask, out); })),
              "C6 D8 C0 A8 01");
    Input in(bytes("C6 D8 C0 A8 01"));
    net::Netmask back;
    EXPECT_EQ(Deserializer<net::Netmask>()(back, in.stream(), 5), 5u);
    EXPECT_EQ(back.toString(), "192.168.1.0/24");
}

TEST(SerializerTest, Structures)
{
    // Pair{1, 0} writes only member 1, and Pair{0, 0} is a structure with an empty body.
    checkValue(Pair{1, 0}, false, "CC 04 01 81", Pair{7, 7});
    checkValue(Pair{0, 0}, false, "CC 00", Pair{7, 7});
    // Without the id, the output begins at the size.
    checkValue(Pair{1, 300}, true, "0C 01 81 02 C2 59 08", Pair{7, 7});

    Record record;
    record.pair.first = 1;
    // Every other Record member, including the default address, is empty and left out; member 1 is
    // written because pair is not default.
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { Serializer<Record>()(record, out); })), "CC 0A 01 CC 04 01 81");
    record = Record();
    record.parameters["a"] = "b";
    // A nested structure is written even when all its members are cleared: member 1 appears as "01
    // CC 00".
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { Serializer<Record>()(record, out); })),
              "CC 18 01 CC 00 03 CB 08 C1 C1 02 61 02 62");
    record = Record();
    record.numbers = {1, -1};
    record.pairs = {Pair{1, 0}, Pair{}};
    record.flag = true;
    record.address = net::IpAddress("10.1.2.3");
    // The second Pair{} in the list is the single byte 00, an empty body with no id, because the
    // list gives the element id CC once.
    EXPECT_EQ(hex(written([&](io::OutputStream& out) { Serializer<Record>()(record, out); })),
              "CC 34 01 CC 00 04 CA 04 C3 02 82 05 C4 00 0A 01 02 03 06 FF 07 CA 08 CC 04 01 81 00");
}

TEST(SerializerTest, StructureReading)
{
    // Any order; a later member wins, a later list replaces; member 9, which
    // the record has no field for, is passed over.
    Input in(bytes("CC 52 02 C1 02 78 04 CA 02 C3 02 09 C1 02 78 01 CC 04 02 85 02 C1 02 79 04 CA 04 C3 04 06 "
                   "03 CB 10 C1 C1 02 61 02 62 02 61 02 63 77"));
    Record record;
    // These fields start prefilled: numbers ends as the last list, and flag starts true with no
    // member 6 on the wire, yet it reads back false.
    record.numbers = {9, 9, 9};
    record.flag = true;
    // 43 bytes are read, with the trailing 77 excluded.
    EXPECT_EQ(Deserializer<Record>()(record, in.stream(), 100), 43u);
    EXPECT_EQ(in.consumed(), 43u);
    EXPECT_EQ(record.name, "y");
    EXPECT_EQ(record.numbers, (std::vector<std::int32_t>{2, 3}));
    EXPECT_EQ(record.pair, (Pair{0, 5}));
    EXPECT_FALSE(record.flag);
    // Key a appears twice, and its first value, b, is kept.
    EXPECT_EQ(record.parameters, (std::map<std::string, std::string>{{"a", "b"}}));

    // The element id of a list is not compared.
    Input strings(bytes("CA 08 C3 02 61 02 62"));
    std::vector<std::string> list;
    EXPECT_EQ(Deserializer<std::vector<std::string>>()(list, strings.stream(), 10), 7u);
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    Input integers(bytes("CA 04 C3 02 82"));
    std::vector<std::int32_t> numbers{5};
    // The list replaces the earlier {5}.
    EXPECT_EQ(Deserializer<std::vector<std::int32_t>>()(numbers, integers.stream(), 10), 5u);
    EXPECT_EQ(numbers, (std::vector<std::int32_t>{1, -1}));
    Input empty(bytes("CA 00"));
    // An empty list leaves the vector empty.
    EXPECT_EQ(Deserializer<std::vector<std::int32_t>>()(numbers, empty.stream(), 10), 2u);
    EXPECT_TRUE(numbers.empty());
}

struct FailureRow {
    const char* type;
    const char* wire;
    std::uint64_t limit;
    const char* failure;
    std::uint64_t consumed;
};

// Reads one T and drops it, so every type fits the same function pointer.
template <class T>
void readInto(io::InputStream& in, std::uint64_t limit)
{
    T value{};
    Deserializer<T>()(value, in, limit);
}

TEST(SerializerTest, ReadFailures)
{
    const std::map<std::string, void (*)(io::InputStream&, std::uint64_t)> readers = {
        {"u16", readInto<std::uint16_t>},
        {"s32", readInto<std::int32_t>},
        {"string", readInto<std::string>},
        {"bool", readInto<bool>},
        {"email", readInto<net::EmailAddress>},
        {"timediff", readInto<base::Timediff>},
        {"pair", readInto<Pair>},
        {"record", readInto<Record>},
        {"list", readInto<std::vector<std::uint16_t>>},
        {"map", readInto<StringMap>},
    };
    // A typed integer reader consumes the id before rejecting it, and for the small unsigned byte
    // 85 the text names its default id 0x80. The bool, timediff and pair readers reject a wrong id
    // with nothing consumed. An error marker met by the string reader is read whole and thrown as
    // the response. Size mismatches are found only after the whole list or map has been read.
    const FailureRow rows[] = {
        {"u16", "C3 02", 10, "UnexpectedId: Unexpected id deserializing integer, seen 0xc3.", 1},
        {"u16", "C1 02 61", 10, "UnexpectedId: Unexpected id deserializing integer, seen 0xc1.", 1},
        {"u16", "FB 02 0A 01 C1 04 6E 6F", 10, "UnexpectedId: Unexpected id deserializing integer, seen 0xfb.", 1},
        {"s32", "85", 10, "UnexpectedId: Unexpected id deserializing integer, seen 0x80.", 1},
        {"u16", "C2 59 08", 2, "SizeLimitExceeded: Size limit exceeded: integer", 2},
        {"string", "FB 02 0A 01 C1 04 6E 6F", 10, "ErrorResponse: no", 8},
        {"string", "FA 02 0A 01 C1 04 6E 6F", 10, "FatalResponse: no", 8},
        {"bool", "C3 02", 10, "UnexpectedId: Expected id 0xfe, seen 0xc3.", 0},
        {"timediff", "CE 01 01 80", 10, "UnexpectedId: Expected id 0xcd, seen 0xce.", 0},
        {"timediff", "CD 01 01 80", 3, "SizeLimitExceeded: Size limit exceeded: floating point type", 2},
        {"pair", "C1 00", 10, "UnexpectedId: Expected id 0xcc, seen 0xc1.", 0},
        {"pair", "CC 10 FB 02 0A 01 C1 04 6E 6F", 20, "ErrorResponse: no", 10},
        {"pair", "CC 06 01 C2 59 08", 10, "SizeLimitExceeded: Size limit exceeded: integer", 5},
        {"pair", "CC 28 01 81", 10, "SizeLimitExceeded: Size limit exceeded: user-defined type", 2},
        {"pair", "CC 04 81 81", 10, "UnexpectedId: Expected id 0x0, seen 0x81.", 2},
        {"pair", "CC 04 05 FC", 10, "OutOfRange: Out of range: skip", 4},
        {"list", "CA 04 C2 7F FF 0E", 10, "SerializeError: List size mismatch.", 6},
        {"list", "CA 08 C2 0A 0A 0A 0A", 6, "SizeLimitExceeded: Size limit exceeded: list", 3},
        {"list", "CA 04 C2 0A", 10, "PrematureEndOfFile: Premature EOF deserializing: integer (first byte)", 4},
        {"map", "CB 06 C1 C1 02 61 04 62 63", 20, "SerializeError: Map size mismatch.", 9},
        {"map", "CB 08 C1 C1 02 61 02 62", 7, "SizeLimitExceeded: Size limit exceeded: map", 4},
        {"map", "CB 08 C1", 7, "PrematureEndOfFile: Premature EOF deserializing: id type", 3},
        {"record", "CC 0E 04 CA 08 C3 02 02 02 02", 20, "SizeLimitExceeded: Size limit exceeded: list", 6},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(std::string(row.type) + " " + row.wire);
        Input in(bytes(row.wire));
        EXPECT_EQ(failureOf([&] { readers.at(row.type)(in.stream(), row.limit); }), row.failure);
        EXPECT_EQ(in.consumed(), row.consumed);
    }
    // A text that is no address fails as the address type does.
    Input in(bytes("C8 06 61 62 63"));
    // Only the start of the text is checked, because the rest of the message comes from the
    // address type.
    EXPECT_EQ(failureOf([&] { readers.at("email")(in.stream(), 10); }).compare(0, 10, "Exception:"), 0);
}

TEST(SerializerTest, MapsKeepTheFirstOfARepeatedKey)
{
    // The second entry for key a, whose value is c, is read and consumed but does not replace b.
    Input in(bytes("CB 10 C1 C1 02 61 02 62 02 61 02 63"));
    std::map<std::string, std::string> map;
    EXPECT_EQ(Deserializer<StringMap>()(map, in.stream(), 20), 12u);
    EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "b"}}));
}

// Within the largest packet, a list of one-byte elements would decode to
// many times its size: a reader keeps at most 100,000 elements.
TEST(SerializerTest, ContainersHoldAtMostOneHundredThousandElements)
{
    // 100,000 elements are accepted and 100,001 are refused. The limit covers the whole wire in
    // both cases, so the refusal comes from the element bound.
    for (std::size_t count : {std::size_t(100000), std::size_t(100001)}) {
        SCOPED_TRACE(count);
        // One-byte elements keep the list short on the wire.
        const std::vector<std::uint8_t> numbers(count, 7);
        std::map<std::uint32_t, bool> map;
        for (std::uint32_t i = 0; i < count; ++i)
            map[i] = true;
        const std::string listWire =
            written([&](io::OutputStream& out) { Serializer<std::vector<std::uint8_t>>()(numbers, out); });
        const std::string mapWire =
            written([&](io::OutputStream& out) { Serializer<NumberMap>()(map, out); });
        Input listIn(listWire);
        Input mapIn(mapWire);
        std::vector<std::uint8_t> listBack;
        std::map<std::uint32_t, bool> mapBack;
        if (count == 100000) {
            EXPECT_EQ(Deserializer<std::vector<std::uint8_t>>()(listBack, listIn.stream(), listWire.size()),
                      listWire.size());
            EXPECT_EQ(listBack.size(), count);
            EXPECT_EQ(Deserializer<NumberMap>()(mapBack, mapIn.stream(), mapWire.size()),
                      mapWire.size());
            EXPECT_EQ(mapBack.size(), count);
        } else {
            EXPECT_EQ(failureOf([&] {
                          Deserializer<std::vector<std::uint8_t>>()(listBack, listIn.stream(), listWire.size());
                      }),
                      "SizeLimitExceeded: Size limit exceeded: list");
            EXPECT_EQ(failureOf([&] {
                          Deserializer<NumberMap>()(mapBack, mapIn.stream(), mapWire.size());
                      }),
                      "SizeLimitExceeded: Size limit exceeded: map");
        }
    }
}

// A time difference of 0 is the cleared value: as a member it is left out,
// while a negative one is written.
TEST(SerializerTest, TimediffMembers)
{
    // A zero time difference is cleared, so the member writes nothing at all, not even its number.
    EXPECT_EQ(written([](io::OutputStream& out) { proto::serializeMember(3, base::Timediff(), out); }), "");
    EXPECT_EQ(hex(written([](io::OutputStream& out) { proto::serializeMember(3, base::Timediff(-1.0), out); })),
              "03 CD 81 01 80");
    base::Timediff back(7.0);
    // clear sets the value back to the zero time difference.
    proto::clear(back);
    EXPECT_TRUE(back == base::Timediff());
}

TEST(SerializerTest, MemberNumbersAbove127AreAProgrammingError)
{
    EXPECT_EQ(failureOf([] {
                  // Member number 0x80 trips the assertion when the value is non-zero.
                  written([](io::OutputStream& out) { proto::serializeMember(0x80, std::uint32_t(1), out); });
              }),
              "AssertionFailed: Assertion 'id <= 0x7F' failed");
    // A cleared member is left out before its number is looked at.
    EXPECT_EQ(written([](io::OutputStream& out) { proto::serializeMember(0x80, std::uint32_t(0), out); }), "");
}

TEST(SerializerTest, StreamShims)
{
    Record record;
    record.name = "setup";
    // Several field kinds are set, so the round trip through the shims covers a map and a nested
    // structure.
    record.parameters = {{"name", "Sorvane"}, {"version", "4.0.0"}};
    record.pair.second = 64;
    const std::string wire = written([&](io::OutputStream& out) { out << shims::serialize<Record>(record); });
    Input in(wire);
    Record back;
    // The shim takes the limit as its second argument, here exactly the wire size.
    in.stream() >> shims::deserialize<Record>(back, wire.size());
    EXPECT_EQ(in.consumed(), wire.size());
    EXPECT_EQ(back.name, record.name);
    EXPECT_EQ(back.parameters, record.parameters);
    EXPECT_EQ(back.pair, record.pair);
    Input shorter(wire);
    // With the limit one byte short, the structure's own size check fails as a user-defined type.
    EXPECT_EQ(failureOf([&] { shorter.stream() >> shims::deserialize<Record>(back, wire.size() - 1); }),
              "SizeLimitExceeded: Size limit exceeded: user-defined type");
}

// Over a stream that ends at the limit, never PrematureEndOfFile.
TEST(SerializerTest, StreamEndingAtTheLimitIsSizeLimitExceeded)
{
    // Fields of many kinds, including an IPv6 address, so the cuts fall inside each kind of
    // member.
    Record record;
    record.name = "abc";
    record.parameters = {{"k", "v"}};
    record.numbers = {1, -1000};
    record.pairs = {Pair{1, 2}};
    record.address = net::IpAddress("2001:db8::1");
    const std::string wire = written([&](io::OutputStream& out) { Serializer<Record>()(record, out); });
    // Every cut before the end, with the stream and the limit both ending at the cut.
    for (std::uint64_t cut = 0; cut < wire.size(); ++cut) {
        SCOPED_TRACE(cut);
        Input in(wire.substr(0, cut));
        Record back;
        const std::string failure = failureOf([&] { Deserializer<Record>()(back, in.stream(), cut); });
        EXPECT_EQ(failure.compare(0, 18, "SizeLimitExceeded:"), 0) << failure;
        // The reader never takes more bytes than the limit allows.
        EXPECT_LE(in.consumed(), cut);
    }
}

} // namespace
} // namespace test
} // namespace serialize
} // namespace tamrix
