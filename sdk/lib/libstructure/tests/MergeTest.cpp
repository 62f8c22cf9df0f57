// Merging runs of equal nodes into one node with a Fibonacci-rounded
// REPEAT count, and words that mix letters and digits.
#include "TreeText.h"

#include "libstructure/plain/Alnum.h"
#include "libstructure/plain/Merge.h"
#include "libstructure/tree/Compose.h"
#include "libstructure/tree/Plus.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::build;
using structure::test::dump;
using structure::test::topLevel;
using structure::tree::Range;
using structure::tree::Result;

namespace {

typedef base::Tree<Node> MergeTestTree;

// Joins `count` copies of a node description with spaces, for example equalNodes(3) gives "alpha
// alpha alpha".
std::string equalNodes(std::size_t count, const std::string& node = "alpha")
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? " " : "") + node;
    return text;
}

} // namespace

TEST(MergeTest, RunsBecomeOneNodeWithARoundedCount)
{
    struct Case {
        const char* name;
        std::string input;
        // How many top-level nodes the range takes; all when 0.
        std::size_t take;
        const char* result;
        std::string tree;
    };
    // Counts round up to the next Fibonacci number, so 4 becomes 5 and 100 becomes 144, while 2, 3
    // and 89 stay as they are. A run of one returns its node stripped of children. The merged
    // node's old children are dropped for the repeat child. The run stops at a different text, a
    // different type or the range's end.
    const Case cases[] = {
        {"run of one", "alpha\"a\"(repeat\"2\") punct", 0, "alpha\"a\"", "alpha\"a\" punct"},
        {"run of two", equalNodes(2), 0, "alpha(repeat\"2\")", "alpha(repeat\"2\")"},
        {"run of three", equalNodes(3), 0, "alpha(repeat\"3\")", "alpha(repeat\"3\")"},
        {"run of four", equalNodes(4) + " punct\".\"", 0, "alpha(repeat\"5\")",
         "alpha(repeat\"5\") punct\".\""},
        {"run of 89", equalNodes(89), 0, "alpha(repeat\"89\")", "alpha(repeat\"89\")"},
        {"run of 100", equalNodes(100), 0, "alpha(repeat\"144\")", "alpha(repeat\"144\")"},
        {"children of merged nodes go", "punct\".\"(mark) punct\".\"(alpha(digit))", 0,
         "punct\".\"(repeat\"2\")", "punct\".\"(repeat\"2\")"},
        {"a different text", "punct\".\" punct\",\"", 0, "punct\".\"", "punct\".\" punct\",\""},
        {"a different type", "alpha\"x\" digit\"x\"", 0, "alpha\"x\"", "alpha\"x\" digit\"x\""},
        {"the range's end", equalNodes(3), 2, "alpha(repeat\"2\")", "alpha(repeat\"2\") alpha"},
    };
    for (const Case& c : cases) {
        MergeTestTree tree;
        build(tree, c.input);
        // topLevel(tree, 0, take) restricts the range to the first `take` top-level nodes, so
        // anything after them is outside the merge.
        const Range range = c.take ? topLevel(tree, 0, c.take) : Range(tree);
        // The result holds only the merged node, not the nodes after it in the tree.
        const Result result = structure::plain::merge(range);
        ASSERT_TRUE(result.isSet()) << c.name;
        EXPECT_EQ(dump(result.value()), c.result) << c.name;
        EXPECT_EQ(dump(tree), c.tree) << c.name;
    }

    // Merging keeps a key already set on the first node, unlike the leaf step, which clears it
    // along with the text.
    MergeTestTree keyed;
    build(keyed, "alpha\"a\" alpha\"a\"");
    keyed.firstChild->value.setKey(99);
    structure::plain::merge(Range(keyed));
    EXPECT_EQ(keyed.firstChild->value.key(), 99u);

    MergeTestTree empty;
    EXPECT_FALSE(structure::plain::merge(Range(empty)).isSet());
}

TEST(MergeTest, PlusMergesEveryRun)
{
    // Plus applies the merge run after run until the range ends. Only neighbours merge, so the
    // last "a" of the first case stays apart from the first two.
    const structure::tree::Plus<structure::plain::Merge> mergeAll;
    struct Case {
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        {"\"a\" \"a\" \"b\" \"a\"", "\"a\"(repeat\"2\") \"b\" \"a\""},
        {"alpha\"x\" digit\"x\" digit\"x\"", "alpha\"x\" digit\"x\"(repeat\"2\")"},
        {"break break", "break(repeat\"2\")"},
    };
    for (const Case& c : cases) {
        MergeTestTree tree;
        build(tree, c.input);
        const Result result = mergeAll(Range(tree));
        ASSERT_TRUE(result.isSet()) << c.input;
        EXPECT_EQ(dump(result.value()), c.tree) << c.input;
        EXPECT_EQ(dump(tree), c.tree) << c.input;
    }
}

TEST(MergeTest, MixedWords)
{
    // Match finds the mixed word, and Edit then replaces the matched nodes with one alnum node.
    const structure::tree::Compose<structure::plain::alnum::Match, structure::plain::alnum::Edit>
        word;
    struct Case {
        const char* input;
        // The first node of the range; the range runs to the end.
        std::size_t from;
        const char* match;
        const char* tree;
    };
    // A word needs letters and digits side by side. One kind alone fails, and a blank between them
    // ends the run. With `from` = 1 the alpha before the range is ignored, so a lone digit does
    // not match.
    const Case cases[] = {
        {"alpha\"x\" digit\"1\" alpha\"y\" punct\".\"", 0, "alpha\"x\" digit\"1\" alpha\"y\"",
         "alnum punct\".\""},
        {"digit\"12\" alpha\"ab\" digit\"3\"", 0, "digit\"12\" alpha\"ab\" digit\"3\"", "alnum"},
        {"alpha\"ab\" digit\"1\" digit\"2\"", 0, "alpha\"ab\" digit\"1\" digit\"2\"", "alnum"},
        {"alpha\"ab\"", 0, "-", nullptr},
        {"digit\"12\"", 0, "-", nullptr},
        {"alpha\"ab\" blank\" \" digit\"12\"", 0, "-", nullptr},
        // Nothing before the range counts.
        {"alpha\"ab\" digit\"1\" blank\" \"", 1, "-", nullptr},
        {"punct\"-\" alpha\"a\" digit\"1\"", 1, "alpha\"a\" digit\"1\"", "punct\"-\" alnum"},
    };
    for (const Case& c : cases) {
        MergeTestTree tree;
        build(tree, c.input);
        // Builds the range from node `from` to the end of the top level.
        const Range range = topLevel(tree, c.from, structure::tree::distance(Range(tree)) - c.from);
        const Result matched = structure::plain::alnum::match(range);
        EXPECT_EQ(matched.isSet() ? dump(matched.value()) : "-", c.match) << c.input;
        // Matching alone must leave the tree unchanged; only the edit rewrites it.
        EXPECT_EQ(dump(tree), c.input) << c.input;
        const Result edited = word(range);
        EXPECT_EQ(edited.isSet(), matched.isSet()) << c.input;
        if (edited.isSet()) {
            EXPECT_EQ(dump(edited.value()), "alnum") << c.input;
        }
        EXPECT_EQ(dump(tree), c.tree ? c.tree : c.input) << c.input;
    }

    // The word ends with the range.
    MergeTestTree tree;
    build(tree, "alpha\"ab\" digit\"1\" alpha\"c\"");
    // With the range cut to two nodes, the trailing "c" is left out of the word. With one node,
    // the lone alpha has no digit and fails.
    EXPECT_EQ(dump(structure::plain::alnum::match(topLevel(tree, 0, 2)).value()),
              "alpha\"ab\" digit\"1\"");
    EXPECT_FALSE(structure::plain::alnum::match(topLevel(tree, 0, 1)).isSet());
}
