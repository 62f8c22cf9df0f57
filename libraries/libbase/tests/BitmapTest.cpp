/*
 * Tests a flag map in which each flag is undefined, defined on or defined off: update copies only
 * the flags the other map defines and keeps this map's state for the rest. Indices outside the
 * range are refused by an assertion and leave the map unchanged.
 */
#include "libbase/Bitmap.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;

namespace {

enum Flag : int { A = 0, B = 1, C = 2 };

Flag flag(int n)
{
    return static_cast<Flag>(n);
}

using debug::test::assertionOf;

const std::string OUT_OF_RANGE = "Assertion '(int)flag >= 0 && flag < (T)NUMBER_OF_BITS' failed";

} // namespace

TEST(BitmapTest, UpdateTakesOnlyTheFlagsTheOtherDefines)
{
    base::Bitmap<Flag> self;
    self.set(A);
    self.unset(B);
    base::Bitmap<Flag> other;
    other.set(B);
    other.unset(C);

    self.update(other);
    EXPECT_TRUE(self.isDefined(A) && self.isSet(A));
    EXPECT_TRUE(self.isDefined(B) && self.isSet(B));
    EXPECT_TRUE(self.isDefined(C) && !self.isSet(C));
    // Flag 3 was touched by neither map, so it stays undefined.
    EXPECT_FALSE(self.isDefined(flag(3)));

    // Undefined flags of the other never change this one: neither a defined
    // value nor an undefined flag.
    base::Bitmap<Flag> before = self;
    self.update(base::Bitmap<Flag>());
    EXPECT_EQ(self, before);

    // Turning a defined-on flag off.
    base::Bitmap<Flag> off;
    off.unset(A);
    self.update(off);
    EXPECT_TRUE(self.isDefined(A));
    EXPECT_FALSE(self.isSet(A));
    EXPECT_TRUE(self.isSet(B));
}

TEST(BitmapTest, FlagsOutsideTheRangeAreRefused)
{
    base::Bitmap<Flag> bitmap;
    EXPECT_EQ(assertionOf([&] { bitmap.set(flag(32)); }), OUT_OF_RANGE);
    EXPECT_EQ(assertionOf([&] { bitmap.unset(flag(-1)); }), OUT_OF_RANGE);
    // The refused calls must leave the map equal to a fresh one.
    EXPECT_EQ(bitmap, base::Bitmap<Flag>());
}
