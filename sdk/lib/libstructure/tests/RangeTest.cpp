// Ranges of sibling nodes, and the two edits every grammar is built on:
// wrapping a range under a new node and dissolving nodes into their
// children.
#include "TreeText.h"

#include "libdebug/Exception.h"
#include "libstructure/tree/Erase.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/Range.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::build;
using structure::test::dump;
using structure::test::topLevel;
using structure::tree::Range;
using structure::tree::Result;

namespace {

typedef base::Tree<Node> RangeTestTree;

// Gives "(none)" for an empty range, so a failed comparison prints text instead of reading through
// the null that first() returns there.
std::string firstText(const Range& range)
{
    return range.first() ? range.first()->value.text() : std::string("(none)");
}

} // namespace

// Distance counts only the siblings in the range, so "b"'s child does not count and the result is
// 3, not 4. Reversing starts the range at "c", and consume() drops that node, leaving 2 with "b"
// first. dump() still prints them in tree order, and iterate() still begins at "a".
TEST(RangeTest, EmptyReversedAndDown)
{
    RangeTestTree empty;
    const Range none(empty);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(structure::tree::distance(none), 0u);
    EXPECT_EQ(none.first(), nullptr);

    RangeTestTree tree;
    build(tree, "\"a\" \"b\"(\"b1\") \"c\"");
    const Range all(tree);
    EXPECT_EQ(structure::tree::distance(all), 3u);
    Range backwards = all.reverse();
    EXPECT_TRUE(backwards.isReversed());
    EXPECT_EQ(firstText(backwards), "c");
    backwards.consume();
    EXPECT_EQ(structure::tree::distance(backwards), 2u);
    EXPECT_EQ(firstText(backwards), "b");
    EXPECT_EQ(dump(backwards), "\"a\" \"b\"(\"b1\")");
    EXPECT_EQ(structure::tree::iterate(backwards).first, all.begin());

    // The children keep the direction; a leaf's are empty, ending at it.
    const Range children = backwards.down();
    EXPECT_TRUE(children.isReversed());
    EXPECT_EQ(dump(children), "\"b1\"");
    // down() looks below the range's first node. For the forward range that is "a", not the "b" of
    // backwards.
    const Range belowLeaf = all.down();
    EXPECT_TRUE(belowLeaf.empty());
    EXPECT_EQ(belowLeaf.end().parent(), all.first());
}

// A default Result is unset and a default Range equals Range::invalid; reading or walking either
// throws debug::Exception instead of giving a value.
TEST(RangeTest, FailuresOfTheInvalidAndTheEmpty)
{
    const Result unset;
    EXPECT_FALSE(unset.isSet());
    EXPECT_TRUE(Range::invalid == Range());
    // A try block instead of EXPECT_THROW, so the message text is checked as well as the type.
    try {
        unset.value();
        FAIL() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_STREQ(e.what(), "value not set");
    }
    EXPECT_THROW(structure::tree::tree(Range()), debug::Exception);
    RangeTestTree tree;
    build(tree, "\"a\"");
    try {
        // start() of a one-node tree, taken down, trips the assertion and reaches the test as the
        // same exception type.
        Range(tree).start().down();
        FAIL() << "no exception";
    } catch (const debug::Exception& e) {
        EXPECT_STREQ(e.what(), "Assertion 'top != node' failed");
    }
}

TEST(RangeTest, InsertAndErase)
{
    // The extra parentheses keep this from parsing as the declaration of a function named wrap.
    const structure::tree::Insert wrap((Node(structure::test::WRAP)));
    // Each case builds its range from the fresh tree through range, then wraps it (insert true) or
    // erases it. tree is the dump of the whole tree afterwards, result the dump of the returned
    // range, and reversed that range's direction.
    struct Case {
        const char* name;
        const char* input;
        std::function<Range(RangeTestTree&)> range;
        bool insert;
        const char* tree;
        const char* result;
        bool reversed;
    };
    // topLevel(t, i, n) spans n top-level nodes from index i, reversed when asked, as "b" "c"
    // taken from "a".."d" shows. Erasing a leaf removes it, and erasing a parent puts its children
    // in its place. So erasing "a", wrap and mark leaves "b" "c" "d", and the returned range is
    // "b" "c", reversed like the input.
    const Case cases[] = {
        {"wrap B, C of A..D", "\"a\" \"b\" \"c\" \"d\"",
         [](RangeTestTree& t) { return topLevel(t, 1, 2); }, true,
         "\"a\" wrap(\"b\" \"c\") \"d\"", "wrap(\"b\" \"c\")", false},
        {"wrap a reversed range", "\"a\" \"b\" \"c\"",
         [](RangeTestTree& t) { return topLevel(t, 0, 2, true); }, true,
         "wrap(\"a\" \"b\") \"c\"", "wrap(\"a\" \"b\")", true},
        {"wrap the children of a leaf", "\"a\" \"b\"",
         [](RangeTestTree& t) { return topLevel(t, 0, 1).down(); }, true,
         "\"a\"(wrap) \"b\"", "wrap", false},
        {"wrap at the end", "\"a\"", [](RangeTestTree& t) { return Range(t).after(Range(t)); },
         true, "\"a\" wrap", "wrap", false},
        {"dissolve X", "\"a\" wrap(\"b\" \"c\"(\"c1\")) \"d\"",
         [](RangeTestTree& t) { return topLevel(t, 1, 1); }, false,
         "\"a\" \"b\" \"c\"(\"c1\") \"d\"", "\"b\" \"c\"(\"c1\")", false},
        {"dissolve two leaves", "\"a\" \"b\" \"c\"",
         [](RangeTestTree& t) { return topLevel(t, 0, 2); }, false, "\"c\"", "", false},
        {"dissolve a leaf, then a parent", "\"a\" wrap(\"b\") mark(\"c\") \"d\"",
         [](RangeTestTree& t) { return topLevel(t, 0, 3, true); }, false, "\"b\" \"c\" \"d\"",
         "\"b\" \"c\"", true},
    };
    for (const Case& c : cases) {
        RangeTestTree tree;
        build(tree, c.input);
        const Range range = c.range(tree);
        const Result result = c.insert ? wrap(range) : structure::tree::erase(range);
        // ASSERT ends the whole test here, since value() on an unset result would throw.
        ASSERT_TRUE(result.isSet()) << c.name;
        EXPECT_EQ(dump(tree), c.tree) << c.name;
        EXPECT_EQ(dump(result.value()), c.result) << c.name;
        EXPECT_EQ(result.value().isReversed(), c.reversed) << c.name;
    }

    // Two leaves erased leave the empty range at the old end.
    RangeTestTree tree;
    build(tree, "\"a\" \"b\" \"c\"");
    const Range ends = structure::tree::erase(topLevel(tree, 0, 2)).value();
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(firstText(Range(tree)), "c");
    // The empty range ends at tree.firstChild, the "c" that followed the erased nodes.
    EXPECT_EQ(ends.end().node(), tree.firstChild);
}
