// The daemon's own encoders: the service protocol's id and the four
// enumerations published as INTEGER, with the assertions for numbers
// outside them.
#include "snmp/MajorTypeEncoder.h"
#include "snmp/MinorTypeEncoder.h"
#include "snmp/ServiceProtocolEncoder.h"
#include "snmp/SmtpErrorReasonEncoder.h"
#include "snmp/SmtpProtocolStateEncoder.h"

#include "libdebug/tests/MessageOf.h"
#include "libsnmp/data/ObjectId.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace snmp {
namespace {

namespace data = tamrix::snmp::data;
using debug::test::assertionOf;

// Fails the test without stopping it when the value is not an Integer32, then reads it as an int,
// so callers compare only the number.
int integerOf(const data::Value& value)
{
    EXPECT_EQ(data::VALUE_INTEGER32, value.type());
    return value.get<int>();
}

// SMTP is encoded as an object id, compared by its dotted text. Any other ServiceProtocol number,
// such as 1, raises the assertion "invalid service protocol", which assertionOf catches and
// returns as text.
TEST(TextualConventionTest, ServiceProtocolIsTcpPort25OfTheApplicationMib)
{
    const data::Value id = ServiceProtocolEncoder()(mgmt::PROTOCOL_SMTP);
    EXPECT_EQ(data::VALUE_OBJECT_ID, id.type());
    EXPECT_EQ("1.3.6.1.2.1.27.4.25", data::toString(id.get<data::ObjectId>()));
    EXPECT_EQ("invalid service protocol",
              assertionOf([] { ServiceProtocolEncoder()(static_cast<mgmt::ServiceProtocol>(1)); }));
}

TEST(TextualConventionTest, EnumerationsReadTheirNumberPlusOne)
{
    // Each enumeration is walked over its whole range: major 0 to 5, minor 0 to 15, state 0 to 4,
    // reason 0 to 17. Each member encodes as its number plus one, so major 0 gives 1 and reason 17
    // gives 18.
    for (uint32_t major = 0; major <= 5; ++major)
        EXPECT_EQ(int(major + 1), integerOf(MajorTypeEncoder()(static_cast<base::mailtypes::MajorType>(major))));
    for (uint32_t minor = 0; minor <= 15; ++minor)
        EXPECT_EQ(int(minor + 1), integerOf(MinorTypeEncoder()(static_cast<base::mailtypes::MinorType>(minor))));
    for (int32_t state = 0; state <= 4; ++state)
        EXPECT_EQ(state + 1, integerOf(SmtpProtocolStateEncoder()(static_cast<smtp::ProtocolState>(state))));
    for (int32_t reason = 0; reason <= 17; ++reason)
        EXPECT_EQ(reason + 1, integerOf(SmtpErrorReasonEncoder()(static_cast<mgmt::SmtpErrorReason>(reason))));
}

TEST(TextualConventionTest, UserMinorTypesShareOneWithTheAbsentMinorType)
{
    // Minor types 16 to 24 do not assert. They all encode as 1, the same number minor type 0 gets,
    // as MINOR_USER5 and MAJOR_UNKNOWN do below, while the two listed error reasons keep distinct
    // numbers.
    for (uint32_t user = 16; user <= 24; ++user)
        EXPECT_EQ(1, integerOf(MinorTypeEncoder()(static_cast<base::mailtypes::MinorType>(user)))) << user;
    EXPECT_EQ(1, integerOf(MinorTypeEncoder()(base::mailtypes::MINOR_USER5)));
    EXPECT_EQ(1, integerOf(MajorTypeEncoder()(base::mailtypes::MAJOR_UNKNOWN)));
    EXPECT_NE(integerOf(SmtpErrorReasonEncoder()(mgmt::REASON_ACCESS_LIST)),
              integerOf(SmtpErrorReasonEncoder()(mgmt::REASON_RELAY)));
}

TEST(TextualConventionTest, NumbersOutsideTheEnumerationsAreAssertions)
{
    // The first number past each range checked above (major 6, minor 25, state 5, reason 18)
    // raises that encoder's own assertion text. Minor 16 to 24 are not past its range.
    EXPECT_EQ("invalid major type",
              assertionOf([] { MajorTypeEncoder()(static_cast<base::mailtypes::MajorType>(6)); }));
    EXPECT_EQ("invalid minor type",
              assertionOf([] { MinorTypeEncoder()(static_cast<base::mailtypes::MinorType>(25)); }));
    EXPECT_EQ("invalid SMTP protocol state",
              assertionOf([] { SmtpProtocolStateEncoder()(static_cast<smtp::ProtocolState>(5)); }));
    EXPECT_EQ("invalid SMTP error reason",
              assertionOf([] { SmtpErrorReasonEncoder()(static_cast<mgmt::SmtpErrorReason>(18)); }));
}

} // namespace
} // namespace snmp
} // namespace sorvane
} // namespace tamrix
