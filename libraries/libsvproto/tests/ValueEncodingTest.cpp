/*
 * Tests the wire encoding of single values through the Wire.h helpers write, read and dumpOf.
 * Every value starts with a be32 size header. Fixed-width types insist on their exact size, while
 * strings, addresses, composites, lists, sets and maps check the header and each element against
 * byte and count limits. read() returns "" or the failure's message, and can also report how many
 * bytes it consumed, which shows where a refusal happened. The wrapper and adapter types are
 * checked to forward to the values they wrap.
 */
#include "libsvproto/tests/Wire.h"

#include "libbase/Timediff.h"
#include "libbase/Timestamp.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsvproto/MailAddress.h"
#include "libsvproto/OverflowException.h"
#include "libsvproto/Serializable.h"
#include "libsvproto/SerializableBitFlags.h"
#include "libsvproto/SerializableEnum.h"
#include "libsvproto/SerializableWrapper.h"
#include "libsvproto/RequestCodes.h"
#include "libsvproto/Uri.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>

namespace tamrix {
namespace svproto {
namespace {

using namespace test;

const std::string WRONG_SIZE = "Wrong size header for this type";
const std::string TOO_LARGE = "Size limit exceeded";

TEST(ValueEncodingTest, FixedWidthValues)
{
    // A bool travels as a 4-byte 1.
    EXPECT_EQ(write(true), be32(4) + be32(1));
    EXPECT_EQ(write(std::uint32_t(0x01020304)), be32(4) + be32(0x01020304));
    EXPECT_EQ(write(std::uint64_t(0x0102030405060708ull)), be32(8) + be64(0x0102030405060708ull));
    // Timestamps are cut to whole seconds: 1700000000.9 is written as 1700000000.
    EXPECT_EQ(write(base::Timestamp(1700000000.9)), be32(4) + be32(1700000000));

    bool flag = false;
    // Any nonzero value reads back as true.
    EXPECT_EQ(read(flag, be32(4) + be32(2)), "");
    EXPECT_TRUE(flag);
    EXPECT_EQ(read(flag, be32(1) + "x"), WRONG_SIZE);
    std::uint32_t number = 0;
    // A uint32 refuses an 8-byte header even when 8 bytes follow.
    EXPECT_EQ(read(number, be32(8) + be64(1)), WRONG_SIZE);
    std::uint64_t wide = 0;
    EXPECT_EQ(read(wide, be32(4) + be32(1)), WRONG_SIZE);
    // The header has the right size, but only 4 of the 8 bytes are present.
    EXPECT_EQ(read(wide, be32(8) + be32(1)), "Premature EOF");
    base::Timestamp stamp;
    EXPECT_EQ(read(stamp, be32(4) + be32(1700000000)), "");
    EXPECT_EQ(stamp.seconds(), 1700000000.0);

    EXPECT_TRUE(Serializable::empty(false));
    EXPECT_TRUE(Serializable::empty(std::uint64_t(0)));
    EXPECT_TRUE(Serializable::empty(base::Timestamp(0.0)));
    // 0.5 seconds is not empty, even though it is written as 0 whole seconds.
    EXPECT_FALSE(Serializable::empty(base::Timestamp(0.5)));
}

TEST(ValueEncodingTest, Durations)
{
    // Durations travel in 8 bytes.
    EXPECT_EQ(write(base::Timediff(-1.0)), be32(8) + be64((1ull << 63) | 4294967295ull));
    EXPECT_EQ(write(base::Timediff(0.5)), be32(8) + be64(2147483647ull));
    base::Timediff duration;
    EXPECT_EQ(read(duration, write(base::Timediff(-1.0))), "");
    EXPECT_EQ(duration.seconds(), -1.0);
    EXPECT_EQ(read(duration, write(base::Timediff(2147483647.0))), "");
    // 2147483647 seconds round-trips, and the loop shows that one second more in either direction
    // overflows.
    EXPECT_EQ(duration.seconds(), 2147483647.0);

    for (double seconds : {2147483648.0, -2147483649.0}) {
        std::string message;
        try {
            // Overflow is thrown while writing, so no partial value reaches the stream.
            write(base::Timediff(seconds));
        } catch (const OverflowException& e) {
            message = e.message();
        }
        EXPECT_EQ(message, TOO_LARGE) << seconds;
    }
    EXPECT_EQ(dumpOf(base::Timediff(-1.0)), "-1.000000");
}

TEST(ValueEncodingTest, StringsAndTheirLimits)
{
    EXPECT_EQ(write(std::string("ab")), str("ab"));
    std::string text;
    // 4096 bytes is the longest string accepted without an explicit limit.
    const std::string longest(4096, 'a');
    EXPECT_EQ(read(text, str(longest)), "");
    EXPECT_EQ(text, longest);

    // Refused before any content byte is consumed.
    std::int64_t consumed = 0;
    EXPECT_EQ(read(text, str(longest + "a"), 0, &consumed), TOO_LARGE);
    // Only the 4-byte length is consumed before the refusal.
    EXPECT_EQ(consumed, 4);
    // An explicit limit of 2 refuses the 3-byte "abc"; a limit of 3 accepts it.
    EXPECT_EQ(read(text, str("abc"), 2), TOO_LARGE);
    EXPECT_EQ(read(text, str("abc"), 3), "");
    EXPECT_EQ(read(text, be32(5) + "abc"), "Premature EOF");

    EXPECT_EQ(dumpOf(std::string()), "\"\" (0 bytes)");
    // Non-printable bytes print as \x escapes and backslashes are doubled, followed by the byte
    // count.
    EXPECT_EQ(dumpOf(std::string("a\nb")), "\"a\\x0ab\" (3 bytes)");
    EXPECT_EQ(dumpOf(std::string("\\ \xff~")), "\"\\\\ \\xff~\" (4 bytes)");
}

TEST(ValueEncodingTest, IpAddresses)
{
    EXPECT_TRUE(Serializable::empty(net::IpAddress::ANY));
    EXPECT_TRUE(Serializable::empty(net::IpAddress::ANY_V6));
    EXPECT_EQ(write(net::IpAddress("10.1.2.3")), be32(4) + std::string("\x0a\x01\x02\x03"));

    net::IpAddress address("10.1.2.3");
    // 16 zero bytes read as the IPv6 any-address, replacing the IPv4 value held before.
    EXPECT_EQ(read(address, be32(16) + std::string(16, '\0')), "");
    EXPECT_EQ(address, net::IpAddress::ANY_V6);
    EXPECT_EQ(read(address, be32(4) + std::string(4, '\0')), "");
    EXPECT_EQ(address, net::IpAddress::ANY);
    // Only 4-byte and 16-byte addresses are accepted.
    EXPECT_EQ(read(address, be32(6) + std::string(6, '\0')), WRONG_SIZE);

    net::IpAddress v6("2001:db8::1");
    // Clearing always yields the IPv6 any-address, whatever family the address had.
    Serializable::clear(v6);
    EXPECT_EQ(v6, net::IpAddress::ANY_V6);
    EXPECT_EQ(dumpOf(net::IpAddress("2001:db8::1")), "2001:db8::1");
}

TEST(ValueEncodingTest, EmailAddresses)
{
    const net::EmailAddress address("Local", "Example.ORG");
    // The header counts both strings with their lengths, 8 + 5 + 11 = 24; the domain is written in
    // lower case.
    EXPECT_EQ(write(address), be32(8 + 5 + 11) + str("Local") + str("example.org"));
    net::EmailAddress readBack;
    EXPECT_EQ(read(readBack, be32(0) + str("X") + str("Example.ORG")), "");
    EXPECT_EQ(readBack.localpart(), "X");
    // Only checked against the limit: the parts carry their own lengths.
    EXPECT_EQ(readBack.domain(), "example.org");
    // A header of 8200 passes while 8201 is refused, even though the parts are shorter than
    // either.
    EXPECT_EQ(read(readBack, be32(8200) + str("a") + str("b")), "");
    EXPECT_EQ(read(readBack, be32(8201) + str("a") + str("b")), TOO_LARGE);
    // The domain gets what the local part left of the limit.
    EXPECT_EQ(read(readBack, be32(10) + str("abc") + str("de"), 4), TOO_LARGE);
    EXPECT_EQ(read(readBack, be32(10) + str("abc") + str("d"), 4), "");
    EXPECT_EQ(dumpOf(readBack), "abc@d");
}

TEST(ValueEncodingTest, CompositeValues)
{
    const MailAddress address("user", "example.org");
    // 23 = str("user") at 8 bytes + str("example.org") at 15.
    EXPECT_EQ(write(address), be32(23) + str("user") + str("example.org"));
    MailAddress readBack;
    EXPECT_EQ(read(readBack, write(address)), "");
    EXPECT_EQ(readBack, address);
    // A shorter size header leaves the later member cleared.
    EXPECT_EQ(read(readBack, be32(4) + str("x") + str("left over")), "");
    EXPECT_EQ(readBack, MailAddress("x", ""));
    EXPECT_EQ(read(readBack, be32(200) + str(std::string(129, 'a'))), TOO_LARGE);
    EXPECT_EQ(read(readBack, be32(400) + str("a") + str(std::string(256, 'b'))), TOO_LARGE);
    EXPECT_EQ(dumpOf(address), "user@example.org");

    const Uri uri(4, "http://example.org/");
    // 27 = a 4-byte number + str of 19 characters (23 bytes).
    EXPECT_EQ(write(uri), be32(27) + be32(4) + str("http://example.org/"));
    Uri uriBack;
    EXPECT_EQ(read(uriBack, write(uri)), "");
    EXPECT_EQ(uriBack, uri);
    // A header that covers only the number leaves the text empty.
    EXPECT_EQ(read(uriBack, be32(4) + be32(7)), "");
    EXPECT_EQ(uriBack, Uri(7, ""));
    EXPECT_EQ(dumpOf(uri), "4:http://example.org/");
    EXPECT_TRUE(Serializable::empty(Uri()));
}

TEST(ValueEncodingTest, EnumerationsAndFlagSets)
{
    ReportRequestType type = REPORT_REQUEST_NEW_ID;
    SerializableEnum<ReportRequestType> enumeration(type);
    io::StringStream out;
    enumeration.serialize(out.stream());
    EXPECT_EQ(out.str(), be32(4) + be32(1));
    // Any 32-bit value is stored, even one no enumerator names.
    EXPECT_EQ(read(enumeration, be32(4) + be32(0xffffffff)), "");
    EXPECT_EQ(static_cast<std::uint32_t>(type), 0xffffffffu);
    // The enumeration prints as signed, while the plain unsigned int below prints the same bits as
    // unsigned.
    EXPECT_EQ(dumpOf(enumeration), "-1");
    EXPECT_EQ(read(enumeration, be32(8) + be64(1)), WRONG_SIZE);
    unsigned int code = 0xffffffff;
    EXPECT_EQ(dumpOf(SerializableEnum<unsigned int>(code)), "4294967295");

    ReportDetailFlags flags;
    SerializableBitFlags<ReportDetailFlags> adapter(flags);
    EXPECT_TRUE(adapter.empty());
    // The value 9 sets both HI and MODE_8, and writes back unchanged.
    EXPECT_EQ(read(adapter, be32(4) + be32(9)), "");
    EXPECT_TRUE(flags.isSet(REPORT_DETAIL_HI));
    EXPECT_TRUE(flags.isSet(REPORT_DETAIL_MODE_8));
    EXPECT_EQ(write(adapter), be32(4) + be32(9));
    EXPECT_EQ(dumpOf(adapter), "9");
    // Clearing through the adapter empties the wrapped flags.
    adapter.clear();
    EXPECT_TRUE(flags.empty());
}

TEST(ValueEncodingTest, Lists)
{
    const std::list<std::string> texts{"a", "bc"};
    // The header counts the 4-byte count plus str("a") at 5 and str("bc") at 6.
    EXPECT_EQ(write(texts), be32(4 + 5 + 6) + be32(2) + str("a") + str("bc"));
    std::list<std::string> readBack{"old"};
    // A read replaces the list's old contents rather than appending to them.
    EXPECT_EQ(read(readBack, write(texts)), "");
    EXPECT_EQ(readBack, texts);

    // A count of 0 reads as empty whatever the size header above 3 says.
    EXPECT_EQ(read(readBack, be32(1000) + be32(0)), "");
    EXPECT_TRUE(readBack.empty());
    // A header of 3 cannot even hold the count.
    EXPECT_EQ(read(readBack, be32(3) + be32(0)), WRONG_SIZE);
    // A header of 4 leaves no room for the one element that was announced.
    EXPECT_EQ(read(readBack, be32(4) + be32(1) + str("a")), "Too many elements");
    // The two strings use up the 9 bytes, and the third element has no room.
    EXPECT_EQ(read(readBack, be32(9) + be32(3) + str("a") + str("b")), "Too many elements");
    // The header has room, but the second element's bytes are missing.
    EXPECT_EQ(read(readBack, be32(100) + be32(2) + str("a")), "Premature EOF");

    // The default count limit, and a limit of the caller's.
    std::string many = be32(4 + 100000 * 8) + be32(100000);
    for (int i = 0; i < 100000; ++i)
        many += u32(i);
    std::list<std::uint32_t> numbers;
    EXPECT_EQ(read(numbers, many), "");
    EXPECT_EQ(numbers.size(), 100000u);
    EXPECT_EQ(numbers.back(), 99999u);
    std::int64_t consumed = 0;
    // 100001 elements exceed the default count, refused after only the header and count (8 bytes)
    // are consumed.
    EXPECT_EQ(read(numbers, be32(4 + 100001 * 8) + be32(100001) + many.substr(8), 0, &consumed), TOO_LARGE);
    EXPECT_EQ(consumed, 8);
    EXPECT_EQ(read(numbers, write(std::list<std::uint32_t>{1, 2, 3}), 2), TOO_LARGE);

    // Ordered sets travel as lists, in their order.
    const std::set<std::string> set{"b", "a"};
    EXPECT_EQ(write(set), write(std::list<std::string>{"a", "b"}));
    std::set<std::string> setBack;
    // Duplicates collapse on read, and the set is written back in sorted order.
    EXPECT_EQ(read(setBack, write(std::list<std::string>{"b", "a", "b"})), "");
    EXPECT_EQ(setBack, set);

    EXPECT_EQ(dumpOf(texts, 2), "( <length = 15, elements = 2>\n"
                                "    0: \"a\" (1 bytes),\n"
                                "    1: \"bc\" (2 bytes),\n"
                                "  )");
}

TEST(ValueEncodingTest, Maps)
{
    const std::map<std::string, std::uint32_t> numbers{{"ab", 7}};
    // 14 = count 4 + str("ab") at 6 + the value 7 at 4 bytes, with no size header of its own.
    EXPECT_EQ(write(numbers), be32(14) + be32(1) + be32(2) + "ab" + be32(7));
    const std::map<std::string, std::string> texts{{"k", "v"}, {"a", "bc"}};
    // Entries are written in key order, "a" before "k": 11 bytes for the first entry, 10 for the
    // second.
    EXPECT_EQ(write(texts), be32(4 + 11 + 10) + be32(2) + str("a") + str("bc") + str("k") + str("v"));

    std::map<std::string, std::string> textsBack;
    EXPECT_EQ(read(textsBack, write(texts)), "");
    EXPECT_EQ(textsBack, texts);
    // The first occurrence of a key wins.
    EXPECT_EQ(read(textsBack, be32(4 + 10 + 10) + be32(2) + str("k") + str("1") + str("k") + str("2")), "");
    EXPECT_EQ(textsBack, (std::map<std::string, std::string>{{"k", "1"}}));

    std::map<std::string, std::uint32_t> numbersBack;
    EXPECT_EQ(read(numbersBack, be32(4 + 6 + 70) + be32(1) + str(std::string(64, 'k')) + be32(1)), "");
    // A 64-byte key is accepted and a 65-byte key refused.
    EXPECT_EQ(read(numbersBack, be32(4 + 6 + 70) + be32(1) + str(std::string(65, 'k')) + be32(1)), TOO_LARGE);
    // A count of 10001 is refused straight from the header.
    EXPECT_EQ(read(numbersBack, be32(4) + be32(10001)), TOO_LARGE);
    EXPECT_EQ(read(numbersBack, be32(4) + be32(2), 1), TOO_LARGE);
    // Room is checked before the key and again before the value.
    EXPECT_EQ(read(numbersBack, be32(4) + be32(1) + str("k")), "Too many elements");
    // After the count, 5 bytes remain; the key takes all 5, leaving none for the value.
    EXPECT_EQ(read(numbersBack, be32(9) + be32(1) + str("k") + be32(1)), "Too many elements");
    EXPECT_EQ(read(textsBack, be32(2) + be32(0)), WRONG_SIZE);

    EXPECT_EQ(dumpOf(numbers), "[ <length = 14, elements = 1>\n"
                               "  \"ab\" (2 bytes) => 7,\n"
                               "]");
}

TEST(ValueEncodingTest, WrappersForwardToTheMember)
{
    std::list<std::string> texts{"x"};
    SerializableWrapper<std::list<std::string>> wrapper(texts);
    // 9 = a 4-byte count + str("x") at 5 bytes, as the bare list would give.
    EXPECT_EQ(wrapper.size(), 9u);
    EXPECT_FALSE(wrapper.empty());
    EXPECT_EQ(write(wrapper), write(texts));
    // Clearing the wrapper empties the list it wraps.
    wrapper.clear();
    EXPECT_TRUE(texts.empty());
}

} // namespace
} // namespace svproto
} // namespace tamrix
