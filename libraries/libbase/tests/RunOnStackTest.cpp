// The shared small-stack runner: the work runs on a thread with the stack
// asked for, a size the system refuses runs nothing, and a failure of the
// work reaches the caller.
#include "libbase/tests/support/RunOnStack.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>
#include <stdexcept>

using tamrix::test::runOnStack;

TEST(RunOnStackTest, RunsTheWorkOnAThreadWithTheStackAskedFor)
{
    const std::size_t asked = 256 * 1024;
    const pthread_t caller = pthread_self();
    bool otherThread = false;
    std::size_t stack = 0;
    ASSERT_TRUE(runOnStack(asked, [&] {
        otherThread = !pthread_equal(pthread_self(), caller);
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstacksize(&attributes, &stack);
            pthread_attr_destroy(&attributes);
        }
    }));
    EXPECT_TRUE(otherThread);
    EXPECT_GE(stack, asked);
    EXPECT_LT(stack, 2 * asked);
}

TEST(RunOnStackTest, ARefusedStackSizeRunsNothing)
{
    // Below the system's minimum: the thread would otherwise run on the
    // default stack, and a deep recursion would pass unnoticed.
    bool ran = false;
    EXPECT_FALSE(runOnStack(1, [&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(RunOnStackTest, AnExceptionOfTheWorkReachesTheCaller)
{
    try {
        runOnStack(256 * 1024, [] { throw std::runtime_error("deep failure"); });
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "deep failure");
    }
}
