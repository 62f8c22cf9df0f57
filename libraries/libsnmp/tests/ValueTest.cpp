/*
 * Checks the data layer's value types: parsing, printing and ordering of object ids, the kinds and
 * ordering of Value, octet strings, SMI type names, and the status and message of each error type.
 * messageOf and assertionOf run a lambda and return the text of the exception or assertion it
 * raised, so failures are compared as strings.
 */
#include "libsnmp/data/Error.h"
#include "libsnmp/data/ObjectId.h"
#include "libsnmp/data/SmiType.h"
#include "libsnmp/data/Value.h"

#include "SnmpTestSupport.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace snmp {
namespace data {
namespace {

using debug::test::assertionOf;
using debug::test::messageOf;
using test::integer;
using test::octets;

TEST(ObjectIdTest, TextsAndConstants)
{
    EXPECT_EQ(OID_ENTERPRISES, (ObjectId{1, 3, 6, 1, 4, 1}));
    EXPECT_EQ(toObjectId("1.3.6.1.4.1"), OID_ENTERPRISES);
    // toObjectId also appends arcs to a base id, given as a single number or as dotted text.
    EXPECT_EQ(toObjectId(OID_MIB_2, 1), OID_SYSTEM);
    EXPECT_EQ(toObjectId(OID_INTERNET, "4.1"), OID_ENTERPRISES);
    EXPECT_EQ(OID_APPL_UDP_PROTO_ID, toObjectId("1.3.6.1.2.1.27.5"));
    EXPECT_EQ(OID_SCALAR_INSTANCE, ObjectId{0});
    // A leading plus sign is accepted, and 4294967295, the largest 32-bit arc, still parses.
    EXPECT_EQ(toObjectId("+7"), ObjectId{7});
    EXPECT_EQ(toObjectId("4294967295"), ObjectId{4294967295u});
    EXPECT_EQ(toString(OID_ENTERPRISES), "1.3.6.1.4.1");

    const struct {
        const char* text;
        const char* error;
    } failures[] = {
        {"", "not a number"},          {"1..3", "not a number"},     {".1", "not a number"},
        {"1.", "not a number"},        {"1.x", "not a number"},      {"+", "not a number"},
        {"4294967296", "numeric overflow"}, {"1.-2", "numeric underflow"},
    };
    for (const auto& failure : failures)
        EXPECT_EQ(messageOf([&] { toObjectId(failure.text); }), failure.error) << failure.text;
}

TEST(ObjectIdTest, OrderIsArcByArcWithPrefixFirst)
{
    // A prefix sorts before any id that extends it. Otherwise the first differing arc decides,
    // compared as a number whatever the lengths, so 1.3.6 sorts before 1.4 and 1.1 before
    // 1.4294967295.
    EXPECT_LT(toObjectId("1.3"), toObjectId("1.3.0"));
    EXPECT_LT(toObjectId("1.3.6"), toObjectId("1.4"));
    EXPECT_LT(toObjectId("1.1"), toObjectId("1.4294967295"));
}

TEST(ValueTest, KindsPayloadsAndWrongType)
{
    const Value none;
    EXPECT_EQ(none.type(), VALUE_NULL);
    const Value counter = Value::make<VALUE_COUNTER32>(5u);
    const Value gauge = Value::make<VALUE_UNSIGNED32>(5u);
    EXPECT_EQ(counter.get<unsigned int>(), 5u);
    EXPECT_EQ(gauge.get<unsigned int>(), 5u);
    // Counter32 and Unsigned32 hold the same 5 but differ in kind, and the kind decides the order:
    // Unsigned32 sorts before Counter32.
    EXPECT_FALSE(counter == gauge);
    EXPECT_TRUE(gauge < counter);
    EXPECT_FALSE(counter < gauge);
    try {
        // Asking get for a type other than the stored one throws WrongType, whose status is 7.
        counter.get<int>();
        FAIL() << "no exception";
    } catch (const WrongType& e) {
        EXPECT_EQ(e.message(), "wrong type");
        EXPECT_EQ(e.status(), 7);
    }
    const Value copy = counter;
    // A copy shares the payload, so get returns the same address for both.
    EXPECT_EQ(&copy.get<unsigned int>(), &counter.get<unsigned int>()); // the payload is shared

    const Value end = Value::make<VALUE_END_OF_MIB_VIEW>();
    // The exception kinds hold error objects as their payload, which give a message and a status.
    EXPECT_EQ(end.get<EndOfMibView>().message(), "end of MIB view");
    EXPECT_TRUE(Value::make<VALUE_NO_SUCH_INSTANCE>() == Value::make<VALUE_NO_SUCH_INSTANCE>());
    EXPECT_EQ(Value::make<VALUE_NO_SUCH_OBJECT>().get<NoSuchObject>().status(), 5);
}

TEST(ValueTest, OrderWithinAKind)
{
    // Each value sorts before the next one of the list.
    const std::vector<std::vector<Value>> chains = {
        {integer(-5), integer(0), integer(7)},
        {Value::make<VALUE_COUNTER64>(1ul), Value::make<VALUE_COUNTER64>(18446744073709551615ul)},
        {Value::make<VALUE_TIMETICKS>(base::Timediff(1.5)), Value::make<VALUE_TIMETICKS>(base::Timediff(2.0))},
        {octets("ab"), octets("abc"), octets("b"), octets("\xff")},
        {octets("\x7f"), octets("\xff")},
        {Value::make<VALUE_IPADDRESS>(net::IpAddress("10.0.0.1")),
         Value::make<VALUE_IPADDRESS>(net::IpAddress("192.168.0.1")),
         Value::make<VALUE_IPADDRESS>(net::IpAddress("::1"))},
        {test::oid("1.3"), test::oid("1.3.0"), test::oid("1.4")},
        {integer(1000), Value::make<VALUE_UNSIGNED32>(0u)},
    };
    // Octet strings compare byte by byte with a prefix first, and as unsigned bytes, so 0x7f sorts
    // before 0xff. IPv4 addresses sort before IPv6, and an Integer sorts before an Unsigned32
    // whatever the numbers.
    for (const auto& chain : chains) {
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            EXPECT_TRUE(chain[i] < chain[i + 1]) << i;
            EXPECT_FALSE(chain[i + 1] < chain[i]) << i;
            EXPECT_FALSE(chain[i] == chain[i + 1]) << i;
            // Each value must equal itself as well as differ from its neighbour.
            EXPECT_TRUE(chain[i] == chain[i]) << i;
        }
    }
    const std::vector<Value> a = {integer(1), octets("b")};
    const std::vector<Value> b = {integer(1), octets("c")};
    // Vectors compare element by element: with equal first elements, octets b before c decides.
    EXPECT_TRUE(a < b);
}

TEST(ValueTest, OctetStringsAndSmiNames)
{
    // toOctetString takes the given count of bytes from the pointer.
    const Value text = toOctetString("ab", 2);
    EXPECT_EQ(text.type(), VALUE_OCTET_STRING);
    EXPECT_EQ(text.get<OctetString>(), (OctetString{'a', 'b'}));
    EXPECT_EQ(toString(SMI_OBJECT_ID), "OBJECT IDENTIFIER");
    EXPECT_EQ(toString(SMI_SEQUENCE), "SEQUENCE");
    // A SmiType cast from 11 is not a type that toString names, so it asserts.
    EXPECT_EQ(assertionOf([] { toString(static_cast<SmiType>(11)); }), "invalid SMIv2 type");
}

TEST(ErrorTest, StatusesAndIds)
{
    const struct {
        int status;
        std::string message;
        int expected;
        const char* text;
    } table[] = {
        {GenericError(__FILE__, __LINE__).status(), GenericError(__FILE__, __LINE__).message(), 5, "generic error"},
        {NoCreation(__FILE__, __LINE__).status(), NoCreation(__FILE__, __LINE__).message(), 11, "no creation"},
        {CommitFailed(__FILE__, __LINE__).status(), CommitFailed(__FILE__, __LINE__).message(), 14, "commit failed"},
        {UndoFailed(__FILE__, __LINE__).status(), UndoFailed(__FILE__, __LINE__).message(), 15, "undo failed"},
        {NotWritable(__FILE__, __LINE__).status(), NotWritable(__FILE__, __LINE__).message(), 17, "not writable"},
    };
    for (const auto& row : table) {
        EXPECT_EQ(row.status, row.expected);
        EXPECT_EQ(row.message, row.text);
    }
    NotWritable error(__FILE__, __LINE__);
    // An error made without an id has an empty one until setId, and setting the id leaves the
    // status unchanged.
    EXPECT_TRUE(error.id().empty());
    error.setId(OID_SYSTEM);
    EXPECT_EQ(error.id(), OID_SYSTEM);
    EXPECT_EQ(error.status(), 17);
}

} // namespace
} // namespace data
} // namespace snmp
} // namespace tamrix
