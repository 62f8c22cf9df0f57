/*
 * Tests for Gauge, a level whose mean is taken over time windows read from the settable fake
 * clock, and for PeriodicGauge, the same logic driven by a tick counter. Averages count only
 * closed ticks, a window longer than the recorded history falls back to the highest level, and a
 * window shorter than one tick is refused. Further checks cover the last-change time, independent
 * copies, and catching up after a clock jump, which must match closing every tick one at a time
 * and must also be quick.
 */
#include "libmgmt/Gauge.h"
#include "libmgmt/PeriodicGauge.h"

#include "FakeClock.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <vector>

namespace tamrix {
namespace mgmt {
namespace {

using debug::test::assertionOf;
using test::fakeClock;
using test::fakeNow;
using test::FakeTimer;

const double START = 2000000.0;

// Resets the fake clock to START before building, so every test starts from the same instant and
// lastChange() starts at START.
Gauge daemonGauge()
{
    fakeNow = START;
    return Gauge(1.0, 60.0, &fakeClock);
}

TEST(GaugeTest, MeansOverTheWindowFallingBackToTheHighestLevel)
{
    Gauge gauge = daemonGauge();
    EXPECT_EQ(0u, gauge.average(60.0)); // no closed tick yet
    gauge.increment(10);
    fakeNow = START + 1.0;
    gauge.increment(10);
    fakeNow = START + 31.0;
    EXPECT_EQ(20u, gauge.value());
    // The mean is truncated: 610 / 31 is about 19.7.
    EXPECT_EQ(19u, gauge.average(60.0)); // (10 + 30 * 20) / 31
    EXPECT_EQ(20u, gauge.average(1.0));
    EXPECT_EQ(19u, gauge.average(3600.0));
    // A window shorter than one tick trips an assertion.
    EXPECT_NE("no assertion", assertionOf([&] { gauge.average(0.5); }));
}

TEST(GaugeTest, HigherLevelsHoldTheMeansOfCompletedCycles)
{
    Gauge gauge = daemonGauge();
    gauge.increment(6);
    fakeNow = START + 60.0;
    gauge.increment(6); // 12 from tick 60 on
    fakeNow = START + 121.0;
    // Level 1 holds the minutes 0-59 (6) and 60-119 (12).
    EXPECT_EQ(9u, gauge.average(120.0));
    // At second 121 the last 60 closed ticks are 61 to 120, all at level 12.
    EXPECT_EQ(12u, gauge.average(60.0));
    EXPECT_EQ(9u, gauge.average(3600.0));
}

TEST(GaugeTest, OnlyIncrementsMoveTheLastChange)
{
    Gauge gauge = daemonGauge();
    EXPECT_EQ(START, gauge.lastChange().seconds());
    fakeNow = START + 3.4;
    gauge.increment(2);
    // The last change is rounded down to the start of its tick, so 3.4 seconds becomes 3.0.
    EXPECT_EQ(START + 3.0, gauge.lastChange().seconds());
    fakeNow = START + 9.9;
    gauge.decrement(1);
    EXPECT_EQ(START + 3.0, gauge.lastChange().seconds());
    EXPECT_EQ(1u, gauge.value());
}

TEST(GaugeTest, CopyContinuesOnItsOwn)
{
    Gauge gauge = daemonGauge();
    gauge.increment(3);
    // The copy takes the state at this point and then moves on its own, so only the copy sees the
    // 4.
    Gauge copy = gauge;
    copy.increment(4);
    fakeNow = START + 2.0;
    EXPECT_EQ(3u, gauge.average(60.0));
    EXPECT_EQ(7u, copy.average(60.0));
}

TEST(GaugeTest, ForwardJumpEqualsClosingEveryTick)
{
    // For each base, one gauge is updated one tick at a time and the other jumps straight to the
    // new tick; every window is compared after each round.
    for (uint64_t base : {2u, 3u, 7u}) {
        uint64_t stepTick = 0, jumpTick = 0;
        PeriodicGauge<FakeTimer> stepped(base, FakeTimer{&stepTick});
        PeriodicGauge<FakeTimer> jumped(base, FakeTimer{&jumpTick});
        uint32_t state = 99;
        // A fixed-seed linear congruential generator makes the run reproducible without std::rand.
        auto next = [&state](uint32_t limit) {
            state = state * 1103515245u + 12345u;
            return (state >> 8) % limit;
        };
        for (int round = 0; round < 150; ++round) {
            const uint64_t change = next(5);
            // A decrement happens only when the level can take it, so the value never goes below
            // zero.
            if (next(3) == 0 && stepped.value() >= change) {
                stepped.decrement(change);
                jumped.decrement(change);
            } else {
                stepped.increment(change);
                jumped.increment(change);
            }
            // About one round in eight jumps up to 899 ticks, which crosses several levels at
            // once; the others move 0 to 2 ticks.
            const uint64_t jump = next(8) == 0 ? next(900) : next(3);
            for (uint64_t i = 0; i < jump; ++i) {
                ++stepTick;
                stepped.update();
            }
            jumpTick += jump;
            uint64_t width = 1;
            // Checks windows of k ticks at each of 14 level widths (powers of the base), for k
            // from 1 to 2*base-1, so windows that are not whole multiples of a level are covered
            // too.
            for (int level = 0; level < 14; ++level, width *= base)
                for (uint64_t k = 1; k < 2 * base; ++k)
                    ASSERT_EQ(stepped.average(k * width), jumped.average(k * width))
                        << "base " << base << " round " << round << " window " << k * width;
        }
    }
}

TEST(GaugeTest, HugeForwardJumpIsCaughtUpQuickly)
{
    Gauge gauge = daemonGauge();
    gauge.increment(5);
    const std::clock_t before = std::clock();
    // A jump of 1e15 seconds cannot be closed tick by tick, so the CPU-time bound below fails if
    // the gauge loops per tick.
    fakeNow = START + 1e15;
    EXPECT_EQ(5u, gauge.average(1.0));
    EXPECT_EQ(5u, gauge.average(86400.0));
    EXPECT_EQ(5u, gauge.value());
    const double cpuSeconds = double(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuSeconds, 5.0);
}

} // namespace
} // namespace mgmt
} // namespace tamrix
