/*
 * Tests the stop watch. A watch starts stopped with a zero average. Each start and stop pair adds
 * one cycle and that run's time to the total, and the average is the total divided by the cycles.
 * elapsed reads only the run in progress, and reset returns the watch to the stopped, empty state.
 * Calling stop, elapsed or start in the wrong state throws an assertion failure that names the
 * state it expected.
 */
#include "libbase/StopWatch.h"
#include "libbase/Timestamp.h"

#include "libdebug/Assert.h"

#include <gtest/gtest.h>

#include <time.h>

using namespace tamrix;
using base::StopWatch;

namespace {

void pause(double seconds)
{
    struct timespec t = {0, static_cast<long>(seconds * 1e9)};
    // nanosleep writes the unslept remainder back into t when a signal interrupts it, so the loop
    // keeps sleeping until the whole pause has passed.
    while (nanosleep(&t, &t) != 0) {
    }
}

} // namespace

TEST(StopWatchTest, AccumulatesCyclesAndElapsedMeasuresCurrentRun)
{
    StopWatch watch;
    EXPECT_EQ(StopWatch::STATE_STOPPED, watch.state());
    EXPECT_EQ(0.0, watch.average().seconds());

    watch.start();
    pause(0.03);
    watch.stop();
    watch.start();
    pause(0.02);
    watch.stop();
    EXPECT_EQ(2u, watch.cycles());
    // The pauses of 0.03 and 0.02 seconds add up to at least 0.05, less 2 ms of slack.
    EXPECT_GE(watch.time().seconds(), 0.05 - 0.002);
    EXPECT_LT(watch.time().seconds(), 5.0);
    // With two cycles the average is half the total.
    EXPECT_DOUBLE_EQ(watch.time().seconds() / 2, watch.average().seconds());

    // Only the current run counts: elapsed stays within the time measured
    // around it, which the earlier runs' time would exceed.
    const double before = base::Timestamp::now().seconds();
    watch.start();
    EXPECT_EQ(StopWatch::STATE_RUNNING, watch.state());
    pause(0.01);
    const double elapsed = watch.elapsed().seconds();
    const double around = base::Timestamp::now().seconds() - before;
    EXPECT_GE(elapsed, 0.01 - 0.002);
    EXPECT_LE(elapsed, around);

    watch.reset();
    EXPECT_EQ(StopWatch::STATE_STOPPED, watch.state());
    EXPECT_EQ(0u, watch.cycles());
    EXPECT_EQ(0.0, watch.time().seconds());
}

TEST(StopWatchTest, WrongStateIsAnAssertion)
{
    StopWatch watch;
    try {
        watch.stop();
        FAIL();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'm_state == STATE_RUNNING' failed", e.message());
    }
    EXPECT_THROW(watch.elapsed(), debug::AssertionFailed);
    watch.start();
    try {
        watch.start();
        FAIL();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'm_state == STATE_STOPPED' failed", e.message());
    }
}
