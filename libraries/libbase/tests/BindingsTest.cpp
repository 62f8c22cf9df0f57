/*
 * Checks a name-to-text map through its public calls: binding values of several types and reading
 * them back as text, replacing a value, case-sensitive lookup with and without a fallback,
 * unsetting, clearing, merging where the other map's values win, and cloning and swapping into
 * independent copies. A lookup of an unbound name without a fallback must throw
 * InvalidArgumentException with the name in its message.
 */
#include "libbase/Bindings.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using namespace tamrix;
using base::Bindings;

TEST(BindingsTest, SetGetUnset)
{
    Bindings b;
    EXPECT_TRUE(b.empty());
    b.set("text", std::string("one"));
    b.set("chars", "two");
    // The largest uint64_t value must come back as all 20 decimal digits.
    b.set("number", uint64_t(18446744073709551615u));
    b.set("small", 7u);
    EXPECT_EQ(b.get("text"), "one");
    EXPECT_EQ(b.get("chars"), "two");
    EXPECT_EQ(b.get("number"), "18446744073709551615");
    EXPECT_EQ(b.get("small"), "7");

    b.set("text", "replaced");
    EXPECT_EQ(b.get("text"), "replaced");
    // Names are case-sensitive.
    EXPECT_EQ(b.get("TEXT", "fallback"), "fallback");

    b.unset("text");
    // Unsetting a name that was never bound must pass without throwing.
    b.unset("never-bound");
    EXPECT_EQ(b.get("text", "gone"), "gone");
    try {
        b.get("text");
        FAIL() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ(e.message(), "undefined name `text'");
    }

    b.clear();
    EXPECT_TRUE(b.empty());
}

TEST(BindingsTest, MergeLetsTheOtherValuesWin)
{
    Bindings mine;
    mine.set("a", "0");
    mine.set("b", "2");
    Bindings other;
    other.set("a", "1");
    Bindings& result = mine.merge(other);
    EXPECT_EQ(&result, &mine);
    EXPECT_EQ(mine.get("a"), "1");
    EXPECT_EQ(mine.get("b"), "2");
    EXPECT_EQ(other.get("b", "unbound"), "unbound");

    // Merging a map into itself must leave every binding as it was.
    mine.merge(mine);
    EXPECT_EQ(mine.get("a"), "1");
    EXPECT_EQ(mine.get("b"), "2");
}

TEST(BindingsTest, CopiesAreIndependent)
{
    Bindings original;
    original.set("a", "1");
    Bindings copy = original.clone();
    copy.set("a", "changed");
    EXPECT_EQ(original.get("a"), "1");

    Bindings other;
    other.set("z", "26");
    // After the swap each map holds the other's former bindings, so the clone's changed "a" moves
    // to other.
    copy.swap(other);
    EXPECT_EQ(copy.get("z"), "26");
    EXPECT_EQ(other.get("a"), "changed");
    EXPECT_EQ(copy.get("a", "none"), "none");
}
