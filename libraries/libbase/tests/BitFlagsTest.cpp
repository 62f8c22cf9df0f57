/*
 * Tests a fixed-size flag set indexed by an enum or an unsigned integer: setting, clearing and
 * testing single flags, refusing any index outside zero to the size with an assertion, iterating
 * the set flags in ascending order across word boundaries, and whole-set union, intersection and
 * complement. Sizes 32, 94 and 256 cover one exactly filled word, a partly used last word and
 * several full words. Assertions are caught by assertionOf and compared by their message text.
 */
#include "libbase/BitFlags.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;

namespace {

// A fixed underlying type makes every int a valid value, -1 and 32 included.
enum Flag : int { A = 0, B = 1, C = 2 };

// Casts any int to Flag so tests can name indices beyond A, B and C, including refused ones such
// as -1.
Flag flag(int n)
{
    return static_cast<Flag>(n);
}

// Collects, as ints, the flags a range-for over the set yields, in the order it yields them.
template <class Flags>
std::vector<int> visit(const Flags& flags)
{
    std::vector<int> seen;
    for (auto f : flags)
        seen.push_back(static_cast<int>(f));
    return seen;
}

using debug::test::assertionOf;

const std::string OUT_OF_RANGE = "Assertion '(int)flag >= 0 && flag < (T)NUMBER_OF_BITS' failed";

} // namespace

TEST(BitFlagsTest, HighestFlagOfTheWordIsTheOnlyOneSet)
{
    const base::BitFlags<Flag, 32> flags(flag(31));
    EXPECT_TRUE(flags.isSet(flag(31)));
    EXPECT_TRUE(flags & flag(31));
    EXPECT_FALSE(flags.isSet(flag(30)));
    EXPECT_FALSE(flags & flag(0));
    EXPECT_EQ(visit(flags), std::vector<int>({31}));
}

TEST(BitFlagsTest, FlagsOutsideTheRangeAreRefused)
{
    using Flags32 = base::BitFlags<Flag, 32>;
    using Flags94 = base::BitFlags<Flag, 94>;
    // Each of -1, 32 and 1000 must be refused by every single-flag operation and by the
    // constructor, and none of the refused calls may leave a flag set.
    for (int n : {-1, 32, 1000}) {
        SCOPED_TRACE(n);
        Flags32 flags;
        EXPECT_EQ(assertionOf([&] { flags.set(flag(n)); }), OUT_OF_RANGE);
        EXPECT_EQ(assertionOf([&] { flags.reset(flag(n)); }), OUT_OF_RANGE);
        EXPECT_EQ(assertionOf([&] { flags.isSet(flag(n)); }), OUT_OF_RANGE);
        EXPECT_EQ(assertionOf([&] { (void)(flags & flag(n)); }), OUT_OF_RANGE);
        EXPECT_EQ(assertionOf([&] { Flags32 one(flag(n)); }), OUT_OF_RANGE);
        EXPECT_TRUE(flags.empty());
    }
    // The limit is the flag count, not the rounded-up word size: 93 is accepted and 94 refused.
    Flags94 wide;
    EXPECT_EQ(assertionOf([&] { wide.set(flag(94)); }), OUT_OF_RANGE);
    EXPECT_EQ(assertionOf([&] { wide.set(flag(-1)); }), OUT_OF_RANGE);
    wide.set(flag(93));
    EXPECT_TRUE(wide.isSet(flag(93)));
}

TEST(BitFlagsTest, IteratesSetFlagsInAscendingOrder)
{
    base::BitFlags<Flag, 32> flags;
    EXPECT_TRUE(flags.begin() == flags.end());
    EXPECT_TRUE(visit(flags).empty());

    flags.set(flag(31));
    flags.set(flag(0));
    flags.set(flag(5));
    EXPECT_EQ(visit(flags), std::vector<int>({0, 5, 31}));

    // Inserted out of order and on both sides of 32 and 64, the flags must still come back sorted.
    base::BitFlags<Flag, 94> wide;
    for (int n : {93, 64, 0, 63, 32, 31})
        wide.set(flag(n));
    EXPECT_EQ(visit(wide), std::vector<int>({0, 31, 32, 63, 64, 93}));
}

TEST(BitFlagsTest, DereferencingTheEndIsRefused)
{
    const base::BitFlags<Flag, 32> flags(B);
    auto end = flags.end();
    EXPECT_EQ(assertionOf([&] { *end; }), "Assertion 'm_current < NUMBER_OF_BITS' failed");
}

TEST(BitFlagsTest, WholeSetOperationsAreWordWise)
{
    using Flags = base::BitFlags<unsigned int, 256>;
    Flags low, high;
    for (unsigned int n : {0u, 100u, 200u})
        low.set(n);
    for (unsigned int n : {100u, 255u})
        high.set(n);

    EXPECT_EQ(visit(low | high), std::vector<int>({0, 100, 200, 255}));
    EXPECT_EQ(visit(low & high), std::vector<int>({100}));
    // low & ~high keeps the flags of low that high lacks: {0, 100, 200} without {100} leaves {0,
    // 200}.
    EXPECT_EQ(visit(low & ~high), std::vector<int>({0, 200}));
    EXPECT_EQ(~~low, low);
    EXPECT_NE(low, high);

    low.reset(0u);
    low.reset(200u);
    // Resetting 7, which was never set, must change nothing.
    low.reset(7u);
    EXPECT_EQ(low, Flags(100u));
    low.reset(100u);
    EXPECT_TRUE(low.empty());
    EXPECT_EQ(low, Flags());
}

TEST(BitFlagsTest, ComplementStopsAtTheLastFlag)
{
    // 94 flags leave two unused bits in the last word.
    const base::BitFlags<Flag, 94> all = ~base::BitFlags<Flag, 94>();
    // Were the complement to set the unused bits past 93 as well, iteration would yield more than
    // 94 flags and all would differ from the set built one flag at a time.
    const std::vector<int> seen = visit(all);
    ASSERT_EQ(seen.size(), 94u);
    EXPECT_EQ(seen.back(), 93);
    base::BitFlags<Flag, 94> each;
    for (int n = 0; n < 94; ++n)
        each.set(flag(n));
    EXPECT_EQ(all, each);
    // Complementing every flag must give an empty set, which again needs the unused bits to stay
    // clear.
    EXPECT_TRUE((~all).empty());
}
