/*
 * Tests that a time difference keeps its signed seconds and compares by them.
 */
#include "libbase/Timediff.h"

#include <gtest/gtest.h>

using namespace tamrix::base;

TEST(TimediffTest, KeepsTheSignedSeconds)
{
    EXPECT_EQ(0.0, Timediff().seconds());
    EXPECT_EQ(-2.5, Timediff(-2.5).seconds());
    EXPECT_EQ(1e-6, Timediff(1e-6).seconds());
}

TEST(TimediffTest, OrdersBySeconds)
{
    const Timediff earlier(-1.0);
    const Timediff none;
    const Timediff later(0.5);
    EXPECT_TRUE(earlier < none && none < later);
    EXPECT_TRUE(later > earlier && later >= later && earlier <= none);
    EXPECT_FALSE(later < later || later > later);
    // Equality compares the seconds, with no tolerance.
    EXPECT_TRUE(none == Timediff(0.0) && none != later);
    // -0 and +0 are the same difference.
    EXPECT_TRUE(Timediff(-0.0) == none);
}
