#include "libbase/FloatingAverage.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

using namespace tamrix;

TEST(FloatingAverageTest, UpdateWeighsTheValueByTheTimeItWasHeld)
{
    struct Case {
        double initial;
        int value;
        double elapsed;
        double weight; // of the value in the new average
    };
    const Case cases[] = {
        {0.0, 2, 5.0, 0.5},   // half a base period
        {4.0, 0, 2.5, 0.25},  // a quarter towards 0
        {1.0, 3, 25.0, 1.0},  // a whole period or more: the value
        {5.0, 1, -3.0, 0.0},  // a clock that went back: no change
    };
    for (const Case& c : cases) {
        base::FloatingAverage<std::uint64_t, double> average(10.0, c.initial);
        const base::Timestamp start = base::Timestamp::now();
        // The moments since construction weigh next to nothing.
        average.update(start);
        const double before = average.average();
        EXPECT_NEAR(before, c.initial, 0.01);
        for (int i = 0; i < c.value; ++i)
            average.increment();
        average.update(base::Timestamp(start.seconds() + c.elapsed));
        EXPECT_DOUBLE_EQ(average.average(), c.value * c.weight + before * (1.0 - c.weight))
            << c.initial << " " << c.value << " " << c.elapsed;
        EXPECT_EQ(average.value(), static_cast<std::uint64_t>(c.value));
    }
}

TEST(FloatingAverageTest, BasePeriodMustBePositive)
{
    base::FloatingAverage<std::uint64_t, double> average(0.0, 1.0);
    try {
        average.update();
        FAIL() << "a base period of 0 was accepted";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'm_base.seconds() > 0.0' failed");
    }
}
