/*
 * Tests for two fixed-size rings: CyclicSum keeps the newest values and sums the newest n of them,
 * and CyclicAverage divides such a sum by the number of slots covered. slot() is the next slot to
 * write and period() counts completed passes over the ring, so 6 writes into 4 slots give slot 2
 * and period 1. The tests cover wrap-around, sums modulo 2^64, the bulk insert(value, count) form,
 * a repeat count near 2^64 and a zero size.
 */
#include "libmgmt/CyclicAverage.h"
#include "libmgmt/CyclicSum.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace {

using debug::test::assertionOf;

TEST(CyclicSumTest, SumsTheNewestSlotsAcrossTheWrap)
{
    CyclicSum ring(4);
    // A fresh ring sums to zero.
    EXPECT_EQ(0u, ring.result(4));
    for (uint64_t v : {1, 2, 3, 4, 5, 6})
        ring.insert(v); // slots now 5 6 3 4, next slot 2
    EXPECT_EQ(2u, ring.slot());
    EXPECT_EQ(1u, ring.period());
    // The newest n slots are counted backwards from the write position: 6, then 6+5=11, then
    // 6+5+4=15, then all four for 18.
    EXPECT_EQ(6u, ring.result(1));
    EXPECT_EQ(11u, ring.result(2));
    EXPECT_EQ(15u, ring.result(3)); // 4 comes from the end of the ring
    EXPECT_EQ(18u, ring.result(4));
    // A window wider than the ring is clamped to the whole ring.
    EXPECT_EQ(18u, ring.result(100));
}

TEST(CyclicSumTest, SumsWrapModulo64Bits)
{
    CyclicSum ring(2);
    ring.insert(UINT64_MAX);
    ring.insert(2);
    // UINT64_MAX + 2 wraps to 1.
    EXPECT_EQ(1u, ring.result(2));
}

TEST(CyclicSumTest, RepeatedInsertEqualsSingleInserts)
{
    // (size, slots written before, repetitions)
    const struct {
        uint64_t size, before, count;
    } cases[] = {{4, 0, 0}, {4, 0, 3}, {4, 0, 4}, {4, 1, 3}, {4, 3, 1},
                 {4, 2, 9}, {5, 7, 23}, {3, 2, 3}, {1, 0, 5}, {6, 4, 12}};
    // Each case compares count single inserts of 7 with one insert(7, count). The cases include a
    // zero count, counts equal to and larger than the size (9 into 4, 23 into 5), starts part-way
    // round the ring and a ring of one slot.
    for (const auto& c : cases) {
        CyclicSum one(c.size), many(c.size);
        for (uint64_t i = 0; i < c.before; ++i) {
            one.insert(i + 10);
            many.insert(i + 10);
        }
        for (uint64_t i = 0; i < c.count; ++i)
            one.insert(7);
        many.insert(7, c.count);
        SCOPED_TRACE(testing::Message() << c.size << "/" << c.before << "/" << c.count);
        EXPECT_EQ(one.slot(), many.slot());
        EXPECT_EQ(one.period(), many.period());
        for (uint64_t n = 1; n <= c.size; ++n)
            EXPECT_EQ(one.result(n), many.result(n)) << n;
    }
}

TEST(CyclicSumTest, HugeRepeatCountOnlyMovesThePosition)
{
    CyclicSum ring(60);
    ring.insert(3);
    // The zero overwrites every slot, and the position must still advance by the full count
    // without touching each slot in turn.
    ring.insert(0, UINT64_MAX - 5);
    EXPECT_EQ(0u, ring.result(60));
    // 1 + 2^64 - 6 writes = 2^64 - 5 writes.
    const uint64_t writes = UINT64_MAX - 4;
    // The slot and period are the total write count split by the ring size.
    EXPECT_EQ(writes % 60, ring.slot());
    EXPECT_EQ(writes / 60, ring.period());
}

TEST(CyclicSumTest, ZeroSizeIsRefused)
{
    // Building a ring of size zero must trip an assertion.
    EXPECT_NE("no assertion", assertionOf([] { CyclicSum ring(0); }));
}

TEST(CyclicAverageTest, MeansOnlyWrittenSlotsUntilTheFirstWrap)
{
    CyclicAverage ring(4);
    EXPECT_EQ(0u, ring.average(4));
    ring.insert(10);
    ring.insert(21);
    EXPECT_EQ(15u, ring.average(4)); // 31 / 2, truncated
    EXPECT_EQ(21u, ring.average(1));
    ring.insert(3);
    ring.insert(6);
    ring.insert(2); // wrapped: 2 21 3 6
    // After the wrap all four slots are counted: (2 + 21 + 3 + 6) / 4 = 8.
    EXPECT_EQ(8u, ring.average(4));
    EXPECT_EQ(8u, ring.average(9));
    // The newest two are 2 and 6, so the mean is 8 / 2 = 4.
    EXPECT_EQ(4u, ring.average(2));
    // A zero-width window gives 0 instead of dividing by zero.
    EXPECT_EQ(0u, ring.average(0));
}

} // namespace
} // namespace mgmt
} // namespace tamrix
