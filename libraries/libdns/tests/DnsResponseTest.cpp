/*
 * Tests DnsResponse parsing on DNS wire messages built from hex text or with the DnsMessages
 * helpers. parse() reads the question into fields and the three record sections into DnsRecord
 * lists. Each record's parseData then decodes its data into a typed value, given the whole message
 * buffer so that names in data can point to earlier bytes. Malformed framing and malformed record
 * data must both throw BadResponse with the text "bad response". Header flags and the response
 * code are not checked by the parser, and misuse such as a wrong value type or a null buffer fails
 * an assertion.
 */
#include "libdns/DnsResponse.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"
#include "libbase/UniquePtr.h"
#include "libdns/BadResponse.h"
#include "libdns/tests/DnsMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

using debug::test::assertionOf;
using test::bytesOf;
using test::fromHex;
using test::message;
using test::record;
using test::wireName;

// The question foo.test A IN, and an answer record pointing at its name.
const std::string QUESTION = "03666f6f 0474657374 00 0001 0001";
// Its owner is a compression pointer to offset 12, just after the 12-byte header, where QUESTION's
// name starts; it is an A record of class IN with 4 bytes of data.
const std::string ANSWER = "c00c 0001 0001 00000e10 0004 c0000201";

// A fixed ID and flags followed by the four 16-bit counts, given as hex: questions, answers,
// authorities and additionals.
std::string header(const std::string& counts) { return "1234 8180 " + counts + " "; }

// A label for failure messages and the hex of one malformed message.
struct Framing {
    const char* what;
    std::string hex;
};

class FramingTest : public testing::TestWithParam<Framing> {};

TEST_P(FramingTest, IsABadResponse)
{
    const std::string bytes = fromHex(GetParam().hex);
    // A non-null buffer also for the empty message.
    const std::string buffer = bytes.empty() ? std::string(1, '\0') : bytes;
    // The size passed is still 0 for the empty case; only the pointer comes from the one-byte
    // buffer.
    DnsResponse response(bytesOf(buffer), bytes.size());
    try {
        response.parse();
        FAIL() << GetParam().what << ": parsed";
    } catch (const BadResponse& e) {
        EXPECT_EQ("bad response", e.message()) << GetParam().what;
    }
}

// Each message breaks the framing in a single way: it is too short, has a wrong question count,
// contains a name loop or a pointer or label past the end, has a cut record, has a count larger
// than the records present, or has a byte left over.
INSTANTIATE_TEST_SUITE_P(
    Messages, FramingTest,
    testing::Values(
        Framing{"empty", ""},
        Framing{"eleven bytes", "1234 8180 0001 0000 0000 00"},
        Framing{"header without its question", header("0001 0000 0000 0000")},
        Framing{"no question", header("0000 0000 0000 0000") + QUESTION},
        Framing{"two questions", header("0002 0000 0000 0000") + QUESTION + QUESTION},
        Framing{"a byte after the last record", header("0001 0001 0000 0000") + QUESTION + ANSWER + "00"},
        Framing{"question type cut short", header("0001 0000 0000 0000") + "03666f6f 0474657374 00 0001"},
        Framing{"name pointing at itself", header("0001 0000 0000 0000") + "c00c 0001 0001"},
        Framing{"two names pointing at each other", header("0001 0000 0000 0000") + "c00e c00c 0001 0001"},
        Framing{"pointer past the end", header("0001 0000 0000 0000") + "c0ff 0001 0001"},
        Framing{"label past the end", header("0001 0000 0000 0000") + "05 6162"},
        Framing{"record with nine fixed bytes", header("0001 0001 0000 0000") + QUESTION + "c00c 0001 0001 00000e10 00"},
        Framing{"data past the end", header("0001 0001 0000 0000") + QUESTION + "c00c 0001 0001 00000e10 0005 c0000201"},
        Framing{"answer count 65535 with two records",
                header("0001 ffff 0000 0000") + QUESTION + ANSWER + ANSWER},
        Framing{"authority record missing", header("0001 0000 0001 0000") + QUESTION},
        Framing{"additional record missing", header("0001 0001 0000 0001") + QUESTION + ANSWER}));

TEST(DnsResponseTest, HeaderFlagsAndResponseCodeAreNotLookedAt)
{
    // NXDOMAIN with the truncation bit set and an SOA in the authority
    // section.
    const std::string bytes = fromHex("ffff 8383 0001 0000 0001 0000" + QUESTION) +
                              record("test", T_SOA, 60, test::soaData(600));
    DnsResponse response(bytesOf(bytes), bytes.size());
    // Parsing succeeds even though the header says NXDOMAIN with truncation; judging those bits is
    // left to the caller.
    response.parse();
    EXPECT_EQ("foo.test", response.m_qname);
    EXPECT_EQ(T_A, response.m_qtype);
    EXPECT_EQ(C_IN, response.m_qclass);
    EXPECT_TRUE(response.m_answers.empty());
    ASSERT_EQ(1u, response.m_authorities.size());
    EXPECT_EQ(T_SOA, response.m_authorities[0].m_type);
    EXPECT_EQ("test", response.m_authorities[0].m_name);
    EXPECT_TRUE(response.m_additionals.empty());
}

TEST(DnsResponseTest, NamesKeepTheirCaseEscapeDotsAndTheRootIsEmpty)
{
    // Question "FoO.test"; an answer owned by the label "a.b" under test;
    // an additional record owned by the root.
    const std::string bytes =
        fromHex(header("0001 0001 0000 0001") + "03 466f4f 0474657374 00 0001 0001" +
                "03 612e62 c010 0001 0001 00000e10 0004 c0000201" + "00 0001 0001 00000e10 0004 c0000202");
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    EXPECT_EQ("FoO.test", response.m_qname);
    ASSERT_EQ(1u, response.m_answers.size());
    // A dot inside a label is escaped with a backslash, so that it stays apart from the dots
    // between labels.
    EXPECT_EQ("a\\.b.test", response.m_answers[0].m_name);
    ASSERT_EQ(1u, response.m_additionals.size());
    // The root name alone gives an empty string, not ".".
    EXPECT_EQ("", response.m_additionals[0].m_name);
}

TEST(DnsResponseTest, TtlIsKeptSigned)
{
    const std::string bytes = fromHex(header("0001 0001 0000 0000") + QUESTION + "c00c 0001 0001 80000000 0004 c0000201");
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    // The TTL bytes 80000000 are read as a signed 32-bit value, giving -2^31; the expected value
    // is written as -2147483647 - 1 because 2147483648 does not fit in an int.
    EXPECT_EQ(-2147483647 - 1, response.m_answers.at(0).m_ttl);
    // m_size is the length of the record data, here the 4 address bytes.
    EXPECT_EQ(4u, response.m_answers[0].m_size);
}

// The answer record of a one-answer message about foo.test.
class DataTest : public testing::Test {
protected:
    // Keeps the message and its response in members, so the returned reference stays valid only
    // until the next call replaces them.
    const DnsRecord& parse(unsigned int type, const std::string& data)
    {
        m_bytes = message("foo.test", type, {record("foo.test", type, 300, data)});
        m_response.reset(new DnsResponse(bytesOf(m_bytes), m_bytes.size()));
        m_response->parse();
        return m_response->m_answers.at(0);
    }

    template <class T>
    T decode(unsigned int type, const std::string& data)
    {
        const DnsRecord& answer = parse(type, data);
        T value;
        // parseData receives the whole message because names in the data may be compression
        // pointers to bytes outside the record.
        answer.parseData(value, bytesOf(m_bytes), m_bytes.size());
        return value;
    }

    std::string m_bytes;
    base::UniquePtr<DnsResponse> m_response;
};

// The address family follows the data length, not the record type: 4 bytes give IPv4 even for
// AAAA, and 16 bytes give IPv6 even for A.
TEST_F(DataTest, AddressFamilyFollowsTheLength)
{
    EXPECT_EQ("192.0.2.1", decode<A>(T_A, fromHex("c0000201")).address.toString());
    EXPECT_EQ("2001:db8::1", decode<A>(T_A, fromHex("20010db8 00000000 00000000 00000001")).address.toString());
    EXPECT_EQ("192.0.2.1", decode<AAAA>(T_AAAA, fromHex("c0000201")).address.toString());
}

TEST_F(DataTest, TxtCharacterStrings)
{
    // Each string has its own length byte, so a zero length keeps an empty string between the
    // others.
    const Txt txt = decode<Txt>(T_TXT, fromHex("03616263 00 026465"));
    EXPECT_EQ((std::vector<std::string>{"abc", "", "de"}), txt.strings);
    // Empty data gives no strings, and an embedded zero byte is kept as data.
    EXPECT_TRUE(decode<Txt>(T_TXT, "").strings.empty());
    EXPECT_EQ((std::vector<std::string>{std::string("a\0b", 3)}), decode<Txt>(T_TXT, fromHex("03 610062")).strings);
}

TEST_F(DataTest, SoaNumbersAreUnsigned)
{
    const Soa soa = decode<Soa>(T_SOA, wireName("ns.test") + wireName("admin.test") +
                                           fromHex("00000001 00001c20 00000384 00015180 ffffffff"));
    EXPECT_EQ("ns.test", soa.mname);
    EXPECT_EQ("admin.test", soa.rname);
    EXPECT_EQ(1u, soa.serial);
    EXPECT_EQ(7200u, soa.refresh);
    EXPECT_EQ(900u, soa.retry);
    EXPECT_EQ(86400u, soa.expire);
    // All ones in the minimum field is read unsigned as 4294967295, unlike the signed TTL.
    EXPECT_EQ(4294967295u, soa.minimum);
}

TEST_F(DataTest, NamesInData)
{
    EXPECT_EQ("target.test", decode<Cname>(T_CNAME, wireName("target.test")).name);
    EXPECT_EQ("host.test", decode<Ptr>(T_PTR, wireName("host.test")).name);
    EXPECT_EQ("ns1.test", decode<Ns>(T_NS, wireName("ns1.test")).name);
    const Mx mx = decode<Mx>(T_MX, test::mxData(10, "mx.test"));
    EXPECT_EQ(10u, mx.preference);
    EXPECT_EQ("mx.test", mx.exchange);
}

TEST(DnsRecordTest, MxExchangeMayPointAtAnEarlierName)
{
    // The MX data is 4 bytes: the 2-byte preference and a 2-byte pointer back to the question name
    // at offset 12.
    const std::string bytes = fromHex(header("0001 0001 0000 0000") + "03666f6f 0474657374 00 000f 0001" +
                                      "c00c 000f 0001 00000e10 0004 000a c00c");
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    Mx mx;
    response.m_answers.at(0).parseData(mx, bytesOf(bytes), bytes.size());
    EXPECT_EQ(10u, mx.preference);
    EXPECT_EQ("foo.test", mx.exchange);
}

TEST(DnsRecordTest, NameInDataMayNotRunPastTheData)
{
    // The CNAME data holds two bytes of a name whose root label is the
    // owner of the next record: the name expands, but not within its data.
    const std::string bytes = fromHex(header("0001 0001 0000 0001") + QUESTION + "c00c 0005 0001 00000e10 0002 0161" +
                                      "00 0001 0001 00000e10 0004 c0000201");
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    Cname cname;
    EXPECT_THROW(response.m_answers.at(0).parseData(cname, bytesOf(bytes), bytes.size()), BadResponse);
}

struct BadData {
    const char* what;
    unsigned int type;
    std::string data;
};

// Reuses DataTest's parse to build each one-answer message from the parameter's type and data.
class BadDataTest : public DataTest, public testing::WithParamInterface<BadData> {};

TEST_P(BadDataTest, IsABadResponse)
{
    const BadData& bad = GetParam();
    const DnsRecord& answer = parse(bad.type, bad.data);
    const unsigned char* const bytes = bytesOf(m_bytes);
    const std::uint64_t size = m_bytes.size();
    try {
        // Only the six types used in the list below have a case; any other type would reach FAIL
        // without decoding.
        switch (bad.type) {
        case T_A: {
            A value;
            answer.parseData(value, bytes, size);
            break;
        }
        case T_AAAA: {
            AAAA value;
            answer.parseData(value, bytes, size);
            break;
        }
        case T_MX: {
            Mx value;
            answer.parseData(value, bytes, size);
            break;
        }
        case T_TXT: {
            Txt value;
            answer.parseData(value, bytes, size);
            break;
        }
        case T_CNAME: {
            Cname value;
            answer.parseData(value, bytes, size);
            break;
        }
        case T_SOA: {
            Soa value;
            answer.parseData(value, bytes, size);
            break;
        }
        }
        FAIL() << bad.what << ": decoded";
    } catch (const BadResponse& e) {
        EXPECT_EQ("bad response", e.message());
    }
}

// Lengths other than 4 or 16 for addresses, data that ends early, and bytes left after a name all
// fail.
INSTANTIATE_TEST_SUITE_P(
    Records, BadDataTest,
    testing::Values(BadData{"A without data", T_A, ""}, BadData{"A of 5 bytes", T_A, fromHex("c000020101")},
                    BadData{"A of 15 bytes", T_A, std::string(15, '\1')},
                    BadData{"AAAA of 3 bytes", T_AAAA, fromHex("c00002")},
                    BadData{"MX with a byte after the exchange", T_MX, test::mxData(10, "mx.test") + '\0'},
                    BadData{"MX cut inside the preference", T_MX, fromHex("00")},
                    BadData{"TXT string longer than the data", T_TXT, fromHex("05 6162")},
                    BadData{"CNAME with a byte after the name", T_CNAME, wireName("a.test") + 'x'},
                    BadData{"SOA without its last two numbers", T_SOA,
                            wireName("ns.test") + wireName("admin.test") + fromHex("00000001 00001c20 00000384")}));

TEST(DnsRecordTest, WrongValueTypeAndNullBufferAreProgrammingErrors)
{
    const std::string bytes = message("foo.test", T_A, {record("foo.test", T_A, 300, fromHex("c0000201"))});
    DnsResponse response(bytesOf(bytes), bytes.size());
    response.parse();
    Mx mx;
    // parseData asserts that the record's type matches the value type it is asked to fill.
    EXPECT_EQ("Assertion 'm_type == T_MX' failed",
              assertionOf([&] { response.m_answers.at(0).parseData(mx, bytesOf(bytes), bytes.size()); }));
    // The constructor asserts a non-null buffer even when the size is 0, which is why FramingTest
    // passes a one-byte buffer for the empty message.
    EXPECT_EQ("Assertion 'm_buffer != 0' failed", assertionOf([] { DnsResponse none(nullptr, 0); }));
}

} // namespace
} // namespace dns
} // namespace tamrix
