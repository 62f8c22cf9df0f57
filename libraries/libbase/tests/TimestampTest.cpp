/*
 * Tests time-outs, which clamp to zero, and wall-clock timestamps. A timestamp plus a time-out
 * gives a later timestamp, and two timestamps subtract to signed seconds. Timestamps order like
 * numbers, so they can key ordered containers.
 */
#include "libbase/Timestamp.h"
#include "libbase/Timeout.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>

using namespace tamrix::base;

TEST(TimeoutTest, NegativeDurationsAreZero)
{
    // A negative length is clamped to 0.
    EXPECT_EQ(0.0, Timeout(-2.5).seconds());
    EXPECT_EQ(1.5, Timeout(1.5).seconds());
    // A remaining time never goes below 0.
    Timeout left(0.2);
    left -= Timeout(0.5);
    EXPECT_EQ(0.0, left.seconds());
    // Subtraction clamps as well: 1 - 3 gives 0, not -2.
    EXPECT_EQ(0.0, (Timeout(1.0) - Timeout(3.0)).seconds());
    EXPECT_DOUBLE_EQ(2.5, (Timeout(1.0) + Timeout(1.5)).seconds());
}

TEST(TimestampTest, NowIsTheWallClockWithFractions)
{
    // std::time truncates to whole seconds, so now can only be equal or later.
    const double before = static_cast<double>(std::time(0));
    const Timestamp now = Timestamp::now();
    EXPECT_GE(now.seconds(), before);
    EXPECT_LT(now.seconds(), before + 2.0);
}

TEST(TimestampTest, ArithmeticAndOrder)
{
    const Timestamp start(1000.25);
    const Timestamp later = start + Timeout(0.5);
    EXPECT_DOUBLE_EQ(1000.75, later.seconds());
    EXPECT_DOUBLE_EQ(0.5, later - start);
    // The difference of two timestamps is signed, unlike a time-out.
    EXPECT_DOUBLE_EQ(-0.5, start - later);
    EXPECT_TRUE(start < later);
    EXPECT_FALSE(later < start);
    // The default timestamp is 0.
    EXPECT_EQ(0.0, Timestamp().seconds());

    // Ordered map keys, as the scheduler's timers use them.
    std::multimap<Timestamp, int> timers;
    timers.insert({later, 2});
    timers.insert({start, 1});
    // std::multimap keeps equal keys in insertion order, so 2 comes before 3.
    timers.insert({later, 3});
    std::vector<int> order;
    for (const auto& entry : timers)
        order.push_back(entry.second);
    EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
}
