/*
 * Checks the generators and the helpers built on them: the linear congruential recurrence, the
 * Mersenne Twister reference sequence, and that randomValue and randomElement map extreme draws to
 * the ends of their ranges. It also checks that StdRandom is a single instance that gives a forked
 * child a different next value.
 */
#include "libbase/LinearCongruential.h"
#include "libbase/MersenneTwister.h"
#include "libbase/Random.h"
#include "libbase/StdRandom.h"
#include "libbase/posix/Process.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>
#include <vector>

using namespace tamrix;
using namespace tamrix::base;

namespace {

// Returns the values it is given, in turn.
class FixedGenerator {
public:
    explicit FixedGenerator(std::vector<std::uint32_t> values) : m_values(values) {}
    // Cycles through the given values, wrapping round with the modulus.
    std::uint32_t get() { return m_values[m_next++ % m_values.size()]; }

private:
    std::vector<std::uint32_t> m_values;
    std::size_t m_next = 0;
};

} // namespace

TEST(RandomTest, LinearCongruentialFollowsItsRecurrence)
{
    LinearCongruential zero(0);
    // The first step takes state 0 to 1, and 1 shifted right by 31 gives 0.
    EXPECT_EQ(zero.get(), 0u);
    EXPECT_EQ(zero.get(), 4293276661u);

    // The top state bit is cleared at every step, whatever the seed.
    LinearCongruential high(~std::uint64_t(0));
    std::uint64_t state = ~std::uint64_t(0);
    for (int i = 0; i < 1000; ++i) {
        state = (state * 9219741426499971445ull + 1) & 0x7FFFFFFFFFFFFFFFull;
        // Each output is bits 31 to 62 of the new state.
        ASSERT_EQ(high.get(), static_cast<std::uint32_t>(state >> 31));
    }
}

TEST(RandomTest, MersenneTwisterGivesTheReferenceSequence)
{
    MersenneTwister mt(5489);
    EXPECT_EQ(mt.get(), 3499211612u);
    EXPECT_EQ(mt.get(), 581869302u);
    // Past the first regeneration: the 10000th output of the reference
    // generator for the default seed.
    for (int i = 3; i < 10000; ++i)
        mt.get();
    EXPECT_EQ(mt.get(), 4123659995u);
}

TEST(RandomTest, RangesStayInBounds)
{
    FixedGenerator extremes({0u, 0xFFFFFFFFu, 0x80000000u});
    // A range of one value gives 0 whatever the draw; with one draw per call, these three calls
    // use one full pass of the cycle.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(randomValue(extremes, 0, 0), 0u);
    // The cycle starts again: draw 0 gives the low end, 0xFFFFFFFF the high end, and 0x80000000
    // the middle, 31 of 0 to 61.
    EXPECT_EQ(randomValue(extremes, 0, 61), 0u);
    EXPECT_EQ(randomValue(extremes, 0, 61), 61u);
    EXPECT_EQ(randomValue(extremes, 0, 61), 31u);
    EXPECT_EQ(randomValue(extremes, 10, 20), 10u);
    EXPECT_EQ(randomValue(extremes, 10, 20), 20u);

    const int items[] = {7, 8, 9};
    // This call gets 0x80000000, half of the draw range, and so picks the middle of three items.
    EXPECT_EQ(randomElement(extremes, items, items + 3), 8); // u = 0.5
    EXPECT_EQ(randomElement(extremes, items, items + 3), 7);
    EXPECT_EQ(randomElement(extremes, items, items + 3), 9);
    // An empty range trips an assertion instead of picking an element.
    EXPECT_THROW(randomElement(extremes, items, items), debug::AssertionFailed);
}

TEST(RandomTest, StdRandomDiffersInAForkedChild)
{
    StdRandom& random = StdRandom::instance();
    EXPECT_EQ(&random, &StdRandom::instance());
    random.get();

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    struct Draw : Task {
        int fd;
        void run() override
        {
            const std::uint32_t value = StdRandom::instance().get();
            if (::write(fd, &value, sizeof(value)) != sizeof(value))
                throw debug::Exception("short write", __FILE__, __LINE__);
        }
    } draw;
    draw.fd = fds[1];
    // The child draws from its own forked copy of the singleton and sends the value back through
    // the pipe.
    SharedPtr<Process> child = Process::create(draw);
    // Without the child's reseeding both would take the same next step.
    const std::uint32_t mine = random.get();
    std::uint32_t theirs = 0;
    ASSERT_EQ(::read(fds[0], &theirs, sizeof(theirs)), static_cast<ssize_t>(sizeof(theirs)));
    EXPECT_NO_THROW(child.reset());
    ::close(fds[0]);
    ::close(fds[1]);
    EXPECT_NE(mine, theirs);
}
