// The statistics encoders on the fake clock: types, the 32-bit cuts (a
// Counter32 wraps, a Gauge32 holds at its maximum), the windows and the
// DateAndTime of the time columns.
#include "libmgmt/snmp/Counter64Delta.h"
#include "libmgmt/snmp/Counter64Value.h"
#include "libmgmt/snmp/CounterCreated.h"
#include "libmgmt/snmp/CounterDelta.h"
#include "libmgmt/snmp/CounterLastChange.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libmgmt/snmp/GaugeAverage.h"
#include "libmgmt/snmp/GaugeLastChange.h"
#include "libmgmt/snmp/GaugeValue.h"

#include "libmgmt/Counter.h"
#include "libmgmt/Gauge.h"

#include "FakeClock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace tamrix {
namespace mgmt {
namespace snmp {
namespace {

namespace data = tamrix::snmp::data;
using test::fakeClock;
using test::fakeNow;

// 2^32 + 5: its low 32 bits are 5, so a 32-bit cut shows whether a value wraps or holds at its
// maximum.
const uint64_t TWO_32_PLUS_5 = (uint64_t(1) << 32) + 5;

// A number of any of the integer kinds, widened.
uint64_t numberOf(const data::Value& value)
{
    // Counter64 values are read as unsigned long; every other integer kind is read as unsigned
    // int.
    if (value.type() == data::VALUE_COUNTER64)
        return value.get<unsigned long>();
    return value.get<unsigned int>();
}

std::string octetsOf(const data::Value& value)
{
    std::string out;
    char pair[4];
    // Prints each octet as two upper-case hex digits, with a space before every octet but the
    // first. Four chars hold " XX" and the terminator.
    for (unsigned char octet : value.get<data::OctetString>()) {
        std::snprintf(pair, sizeof pair, out.empty() ? "%02X" : " %02X", octet);
        out += pair;
    }
    return out;
}

TEST(SnmpEncoderTest, TypesAndCountersWrappingPast32Bits)
{
    fakeNow = 5000.0;
    Counter counter(1.0, 60.0, &fakeClock);
    Gauge gauge(1.0, 60.0, &fakeClock);
    // The Counter32 encodings must show the wrapped 5, and the Counter64 ones the full value.
    counter.increment(TWO_32_PLUS_5);
    gauge.increment(1000);
    // Deltas count only closed ticks, so the clock moves one second on first.
    fakeNow += 1.0; // the increment's tick is complete
    const struct {
        const char* name;
        data::Value value;
        data::ValueType type;
        uint64_t number;
    } cases[] = {
        {"CounterValue", CounterValue()(counter), data::VALUE_COUNTER32, 5},
        {"Counter64Value", Counter64Value()(counter), data::VALUE_COUNTER64, TWO_32_PLUS_5},
        {"CounterDelta 1", CounterDelta(1.0)(counter), data::VALUE_COUNTER32, 5},
        {"Counter64Delta 1", Counter64Delta(1.0)(counter), data::VALUE_COUNTER64, TWO_32_PLUS_5},
        {"Counter64Delta 60", Counter64Delta(60.0)(counter), data::VALUE_COUNTER64, TWO_32_PLUS_5},
        {"GaugeValue", GaugeValue()(gauge), data::VALUE_UNSIGNED32, 1000},
        {"GaugeAverage 60", GaugeAverage(60.0)(gauge), data::VALUE_UNSIGNED32, 1000},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(row.type, row.value.type()) << row.name;
        EXPECT_EQ(row.number, numberOf(row.value)) << row.name;
    }
}

// 4 GiB and 5 bytes in the fridge must not read as 5 bytes.
TEST(SnmpEncoderTest, GaugesHoldAtTheirMaximumInsteadOfWrapping)
{
    fakeNow = 6000.0;
    Gauge gauge(1.0, 60.0, &fakeClock);
    gauge.increment(TWO_32_PLUS_5);
    fakeNow += 2.0;
    // Both the value and the average hold at the Unsigned32 maximum instead of wrapping to 5.
    EXPECT_EQ(4294967295u, numberOf(GaugeValue()(gauge)));
    EXPECT_EQ(4294967295u, numberOf(GaugeAverage(60.0)(gauge)));
    // Taking away 5 leaves exactly 2^32, which is still one past the maximum.
    gauge.decrement(TWO_32_PLUS_5 - (uint64_t(1) << 32));
    EXPECT_EQ(4294967295u, numberOf(GaugeValue()(gauge))); // exactly 2^32 holds too
    gauge.decrement(uint64_t(1) << 32);
    EXPECT_EQ(0u, numberOf(GaugeValue()(gauge)));
}

TEST(SnmpEncoderTest, DeltasCountCompletedTicksOfTheirWindow)
{
    fakeNow = 7000.0;
    Counter counter(1.0, 60.0, &fakeClock);
    const CounterDelta second(1.0);
    const CounterDelta hour(3600.0);
    for (int i = 0; i < 3; ++i)
        counter.increment(1);
    // Three increments in the open tick are not yet counted.
    EXPECT_EQ(0u, numberOf(second(counter))); // the tick is still open
    fakeNow += 1.0;
    EXPECT_EQ(3u, numberOf(second(counter)));
    EXPECT_EQ(3u, numberOf(CounterDelta(60.0)(counter)));
    EXPECT_EQ(0u, numberOf(hour(counter))); // younger than the hour's level
    EXPECT_EQ(0u, numberOf(CounterDelta(86400.0)(counter)));
    EXPECT_EQ(0u, numberOf(CounterDelta(2592000.0)(counter)));
    // The plain value counts the increments at once, unlike the deltas.
    EXPECT_EQ(3u, numberOf(CounterValue()(counter)));
    fakeNow += 1.0;
    // The next one-second window holds no increments.
    EXPECT_EQ(0u, numberOf(second(counter)));
}

TEST(SnmpEncoderTest, TimesAreDateAndTimeInUtcWithoutTheFraction)
{
    fakeNow = 1709647629.7; // 2024-03-05 14:07:09.700 UTC
    Counter counter(1.0, 60.0, &fakeClock);
    Gauge gauge(1.0, 60.0, &fakeClock);
    // Creation and both last-change times start at construction.
    const std::string created = "07 E8 03 05 0E 07 09 00 2B 00 00";
    EXPECT_EQ(data::VALUE_OCTET_STRING, CounterCreated()(counter).type());
    EXPECT_EQ(created, octetsOf(CounterCreated()(counter)));
    EXPECT_EQ(created, octetsOf(CounterLastChange()(counter)));
    EXPECT_EQ(created, octetsOf(GaugeLastChange()(gauge)));
    // 65 seconds later both move; the gauge's fall 3 seconds after that leaves its last change
    // where it was.
    fakeNow += 65.0;
    counter.increment(1);
    gauge.increment(1);
    fakeNow += 3.0;
    gauge.decrement(1); // a fall does not move the last change
    // The creation time never moves.
    EXPECT_EQ(created, octetsOf(CounterCreated()(counter)));
    EXPECT_EQ("07 E8 03 05 0E 08 0E 00 2B 00 00", octetsOf(CounterLastChange()(counter)));
    EXPECT_EQ("07 E8 03 05 0E 08 0E 00 2B 00 00", octetsOf(GaugeLastChange()(gauge)));
}

} // namespace
} // namespace snmp
} // namespace mgmt
} // namespace tamrix
