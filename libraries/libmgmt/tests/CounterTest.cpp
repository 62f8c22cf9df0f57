/*
 * Tests Timer, Counter and PeriodicCounter on a fake clock that each test moves through fakeNow
 * before it acts. Most counters come from daemonCounter, which ticks each second with a 60-second
 * history from START. The tests check several behaviours. Ticks only move forward. An increment in
 * the open tick shows in the total but in no window until that tick closes. Each requested window
 * maps to a span the counter keeps. A clock set back holds the open tick. A forward jump of many
 * ticks matches closing them one at a time and runs quickly.
 */
#include "libmgmt/Counter.h"
#include "libmgmt/PeriodicCounter.h"
#include "libmgmt/Timer.h"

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

// Start of the fake clock for daemonCounter; the tests give every time as an offset from it.
const double START = 1000000.0;

// A counter of the daemon's kind (tick 1 s, history 60 s) on the fake clock,
// created at START.
Counter daemonCounter()
{
    fakeNow = START;
    return Counter(1.0, 60.0, &fakeClock);
}

// Ticks of 0.5 s from 500: at 503.7, 3.7 / 0.5 = 7.4 gives 7 whole ticks. Going back to 400 keeps
// 7, 504.0 reaches 8, and 1e30 saturates at UINT64_MAX.
TEST(TimerTest, CountsWholeTicksAndNeverGoesBack)
{
    fakeNow = 500.0;
    Timer timer(0.5, &fakeClock);
    EXPECT_EQ(0u, timer.get());
    fakeNow = 503.7;
    EXPECT_EQ(7u, timer.get());
    fakeNow = 400.0; // clock set back
    EXPECT_EQ(7u, timer.get());
    fakeNow = 503.9;
    EXPECT_EQ(7u, timer.get());
    fakeNow = 504.0;
    EXPECT_EQ(8u, timer.get());
    fakeNow = 1e30; // beyond 64 bits of ticks
    EXPECT_EQ(UINT64_MAX, timer.get());
}

TEST(TimerTest, ZeroTickIsRefused)
{
    EXPECT_NE("no assertion", assertionOf([] { Timer timer(0.0); }));
    EXPECT_NE("no assertion", assertionOf([] { Counter counter(0.0, 60.0); }));
}

// Each row pairs a requested window with the span the delta reports. For example, 90 s reports 60
// and 7199 s reports 3600, so a request is rounded down to a span the counter keeps.
TEST(CounterTest, NewCounterCoversTheDocumentedWindows)
{
    const Counter counter = daemonCounter();
    EXPECT_EQ(0u, counter.value().first);
    EXPECT_EQ(1.0, counter.value().second.seconds());
    EXPECT_EQ(START, counter.created().seconds());
    EXPECT_EQ(START, counter.lastChange().seconds());
    // requested seconds, covered seconds
    const double windows[][2] = {{1, 1},         {60, 60},       {90, 60},     {120, 120},
                                 {150, 120},     {3600, 3600},   {7199, 3600}, {7200, 7200},
                                 {86400, 86400}, {2592000, 2592000}};
    for (const auto& w : windows) {
        const std::pair<uint64_t, base::Timeout> delta = counter.delta(w[0]);
        EXPECT_EQ(0u, delta.first) << w[0];
        EXPECT_EQ(w[1], delta.second.seconds()) << w[0];
    }
}

// The 5 added at +0.5 is in the total but in no window until the tick closes at +1.0. The 2 added
// at +1.2 is stamped at that tick's start, START + 1.0.
TEST(CounterTest, OpenTickCountsInTheTotalOnly)
{
    Counter counter = daemonCounter();
    fakeNow = START + 0.5;
    counter.increment(5);
    EXPECT_EQ(5u, counter.value().first);
    EXPECT_EQ(0u, counter.delta(1.0).first);
    fakeNow = START + 1.2;
    EXPECT_EQ(5u, counter.delta(1.0).first);
    EXPECT_EQ(5u, counter.delta(60.0).first);
    counter.increment(2);
    EXPECT_EQ(7u, counter.value().first);
    EXPECT_EQ(5u, counter.delta(60.0).first);
    EXPECT_EQ(START + 1.0, counter.lastChange().seconds());
    EXPECT_EQ(START, counter.created().seconds());
    // At +10 the last closed tick, from 9 to 10, saw nothing, so the one-second window reads 0
    // while the minute still holds all 7.
    fakeNow = START + 10.0;
    const std::pair<uint64_t, base::Timeout> total = counter.value();
    EXPECT_EQ(7u, total.first);
    EXPECT_EQ(10.0, total.second.seconds());
    EXPECT_EQ(0u, counter.delta(1.0).first);
    EXPECT_EQ(7u, counter.delta(60.0).first);
}

// One increment per tick for 200 ticks. Windows past a minute read only whole minutes carried up:
// 3 minutes give the hour 180, and with no closed hour the day reads 0.
TEST(CounterTest, GrowthOnlyFromCyclesCarriedIntoTheLevel)
{
    Counter counter = daemonCounter();
    for (int tick = 0; tick < 200; ++tick) {
        fakeNow = START + tick + 0.5;
        counter.increment(1);
    }
    fakeNow = START + 200.0;
    EXPECT_EQ(1u, counter.delta(1.0).first);
    EXPECT_EQ(60u, counter.delta(60.0).first);
    EXPECT_EQ(120u, counter.delta(120.0).first);
    EXPECT_EQ(180u, counter.delta(3600.0).first);
    // No hour has been carried up yet.
    EXPECT_EQ(0u, counter.delta(86400.0).first);
    EXPECT_EQ(200u, counter.value().first);
}

// The 3 added an hour in the past go into the open tick at +5, so lastChange stays at START + 5.
// At +6, 1 + 3 + 1 = 5 closes together.
TEST(CounterTest, ClockSetBackHoldsTheOpenTick)
{
    Counter counter = daemonCounter();
    fakeNow = START + 5.3;
    counter.increment(1);
    fakeNow = START + 5.3 - 3600.0;
    counter.increment(3);
    EXPECT_EQ(0u, counter.delta(1.0).first);
    EXPECT_EQ(START + 5.0, counter.lastChange().seconds());
    fakeNow = START + 5.9;
    counter.increment(1);
    EXPECT_EQ(0u, counter.delta(1.0).first);
    fakeNow = START + 6.0;
    EXPECT_EQ(5u, counter.delta(1.0).first);
    EXPECT_EQ(5u, counter.delta(60.0).first);
    EXPECT_EQ(6.0, counter.value().second.seconds());
}

// The copy starts with the 4 and adds 10 to reach 14; the original keeps 4.
TEST(CounterTest, CopyContinuesOnItsOwn)
{
    Counter counter = daemonCounter();
    fakeNow = START + 0.5;
    counter.increment(4);
    Counter copy = counter;
    copy.increment(10);
    fakeNow = START + 1.5;
    EXPECT_EQ(4u, counter.delta(1.0).first);
    EXPECT_EQ(14u, copy.delta(1.0).first);
    EXPECT_EQ(4u, counter.value().first);
}

TEST(CounterTest, RefusesWindowsAndHistoriesBelowTheTick)
{
    const Counter counter = daemonCounter();
    EXPECT_NE("no assertion", assertionOf([&] { counter.delta(0.5); }));
    EXPECT_NE("no assertion", assertionOf([] { Counter c(1.0, 0.5); }));
    EXPECT_NE("no assertion", assertionOf([] { Counter c(1.0, 1.0); }));
    EXPECT_EQ("no assertion", assertionOf([] { Counter c(1.0, 2.0); }));
}

// Increments and clock jumps drawn from a fixed pseudo-random sequence.
struct Script {
    // A fixed seed makes every run draw the same increments and jumps, so a failing round repeats.
    uint32_t state = 12345;
    uint32_t next(uint32_t limit)
    {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % limit;
    }
};

// Windows that read every slot count of every level up to level 15.
std::vector<uint64_t> windowsOf(uint64_t base)
{
    std::vector<uint64_t> windows;
    uint64_t width = 1;
    for (int level = 0; level < 16; ++level, width *= base)
        for (uint64_t k = 1; k < 2 * base; ++k)
            windows.push_back(k * width);
    return windows;
}

// A clock jump of many ticks must leave the counter exactly as closing the
// ticks one at a time would, whatever the phase of each level.
TEST(CounterTest, ForwardJumpEqualsClosingEveryTick)
{
    // About one round in eight jumps up to 699 ticks, the rest 0 to 2. The stepped counter is
    // updated after each tick, the jumped one only sees the new tick count.
    for (uint64_t base : {2u, 3u, 5u}) {
        uint64_t stepTick = 0, jumpTick = 0;
        PeriodicCounter<FakeTimer> stepped(base, FakeTimer{&stepTick});
        PeriodicCounter<FakeTimer> jumped(base, FakeTimer{&jumpTick});
        Script script;
        for (int round = 0; round < 150; ++round) {
            const uint64_t amount = script.next(4);
            stepped.increment(amount);
            jumped.increment(amount);
            const uint64_t jump = script.next(8) == 0 ? script.next(700) : script.next(3);
            for (uint64_t i = 0; i < jump; ++i) {
                ++stepTick;
                stepped.update();
            }
            jumpTick += jump;
            for (uint64_t n : windowsOf(base)) {
                ASSERT_EQ(stepped.delta(n), jumped.delta(n))
                    << "base " << base << " round " << round << " window " << n;
            }
            ASSERT_EQ(stepped.value(), jumped.value());
        }
    }
}

// After the jump every closed tick is empty, so both windows read 0. One increment and one more
// second give a one-second window of 1 and a total of 8.
TEST(CounterTest, HugeForwardJumpIsCaughtUpQuickly)
{
    Counter counter = daemonCounter();
    fakeNow = START + 0.5;
    counter.increment(7);
    const std::clock_t before = std::clock();
    fakeNow = START + 1e15; // about 30 million years of seconds
    EXPECT_EQ(0u, counter.delta(1.0).first);
    EXPECT_EQ(0u, counter.delta(3600.0).first);
    counter.increment(1);
    fakeNow += 1.0;
    EXPECT_EQ(1u, counter.delta(1.0).first);
    EXPECT_EQ(8u, counter.value().first);
    // Staying under 5 s of CPU shows the catch-up does not walk each skipped tick.
    const double cpuSeconds = double(std::clock() - before) / CLOCKS_PER_SEC;
    EXPECT_LT(cpuSeconds, 5.0);
}

} // namespace
} // namespace mgmt
} // namespace tamrix
