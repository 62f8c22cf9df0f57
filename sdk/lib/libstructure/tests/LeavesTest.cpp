// The leaf step: what runs of tokens are reduced to, alone and with other
// nodes between and above them.
#include "TreeText.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Leaf.h"
#include "libstructure/plain/Leaves.h"
#include "libstructure/plain/Symbols.h"
#include "libstructure/plain/Tokenize.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Search.h"
#include "libstructure/tree/Transform.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::build;
using structure::test::dump;
using structure::tree::Range;
using structure::tree::Result;

namespace {

typedef base::Tree<Node> LeafTestTree;

// Unlike a direct Leaves call, which the second test shows touching only top-level tokens, this
// rewrite searches for runs of one or more atoms at every depth, so tokens under other nodes are
// reduced too.
const structure::tree::Transform<
    structure::tree::Search<structure::tree::Plus<structure::plain::Atoms>>,
    structure::plain::impl::Leaves>
    leafRewrite;

// Tokenises the text, then runs the leaf step once over the whole top level. The step must
// succeed, and its result range must dump the same as the tree, so the rewritten nodes fill the
// tree and nothing is left outside the range.
std::string leavesOf(const std::string& text)
{
    LeafTestTree tree;
    structure::plain::tokenize(tree, text);
    const Result result = structure::plain::impl::Leaves()(Range(tree));
    EXPECT_TRUE(result.isSet()) << text;
    EXPECT_EQ(dump(result.value()), dump(tree)) << text;
    return dump(tree);
}

} // namespace

TEST(LeavesTest, ShapesOfTokenRuns)
{
    struct Case {
        std::string text;
        const char* shape;
    };
    // Blanks vanish, "\r\n" becomes one break, and texts are emptied except punctuation's. Counts
    // round up: four digits give repeat 5 and six give 8. The two three-byte letters are six
    // "other" bytes, which round up to 8.
    const Case cases[] = {
        {"", ""},
        {"ab  hello!!\r\n", "alpha(repeat\"2\") punct\"!\"(repeat\"2\") break"},
        {"  \t ", ""},
        {"\n\n", "break break"},
        {"\r\n \r\n", "break break"},
        {"abc123", "alnum"},
        {"123abc", "alnum"},
        {"a1b2", "alnum"},
        {"abc 123", "alpha digit"},
        {"1 2 3", "digit(repeat\"3\")"},
        {"1 2 3 4", "digit(repeat\"5\")"},
        {"1 2 3 4 5 6", "digit(repeat\"8\")"},
        {"a-b", "alpha punct\"-\" alpha"},
        {"...", "punct\".\"(repeat\"3\")"},
        {"!?", "punct\"!\" punct\"?\""},
        {"x1 y2, z3", "alnum(repeat\"2\") punct\",\" alnum"},
        // Two letters of a three-byte encoding.
        {"\xE4\xB8\xAD\xE6\x96\x87", "other(repeat\"8\")"},
        {"\x01 \x01", "other(repeat\"2\")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leavesOf(c.text), c.shape) << c.text;
}

TEST(LeavesTest, OtherNodesAndSecondPasses)
{
    // The blanks between a and b join them into one run at the top level. The same shape sits
    // again inside the marks, to show which depths each rewrite reaches.
    const char* const mixed =
        "alpha\"a\" blank\" \" alpha\"b\" mark(alpha\"x\" blank\"  \" alpha\"y\" "
        "mark(digit\"1\" punct\".\")) alpha\"c\"";
    LeafTestTree once;
    build(once, mixed);
    // Called alone, the step leaves both mark subtrees exactly as built, texts and blanks
    // included.
    structure::plain::impl::Leaves()(Range(once));
    EXPECT_EQ(dump(once),
              "alpha(repeat\"2\") mark(alpha\"x\" blank\"  \" alpha\"y\" mark(digit\"1\" "
              "punct\".\")) alpha");

    LeafTestTree rewritten;
    build(rewritten, mixed);
    const Result all = leafRewrite(Range(rewritten));
    ASSERT_TRUE(all.isSet());
    EXPECT_EQ(dump(rewritten), "alpha(repeat\"2\") mark(alpha(repeat\"2\") mark(digit punct\".\")) alpha");
    EXPECT_EQ(dump(all.value()), dump(rewritten));

    // A second pass takes every merged node as a run of one.
    LeafTestTree twice;
    // The first pass gives two words, three periods, one break and the mixed word "12x".
    structure::plain::tokenize(twice, std::string("ab cd ... \r\n12x"));
    structure::plain::impl::Leaves()(Range(twice));
    EXPECT_EQ(dump(twice), "alpha(repeat\"2\") punct\".\"(repeat\"3\") break alnum");
    // Each merged node now stands alone, and a run of one loses its children, so the repeat counts
    // are dropped.
    structure::plain::impl::Leaves()(Range(twice));
    EXPECT_EQ(dump(twice), "alpha punct\".\" break alnum");
}

TEST(LeavesTest, AtomsLeafAndSymbols)
{
    LeafTestTree tree;
    build(tree, "blank\" \" alpha\"a\" digit\"1\" break\"\\n\" punct\"@\" other\"\\x80\" mark\"@\"");
    std::string matched;
    for (Range rest(tree); !rest.empty(); rest.consume())
        matched += structure::plain::atoms(rest).isSet() ? '+' : '-';
    // Every token kind counts as an atom, while a mark node does not, even when its text is a
    // symbol.
    EXPECT_EQ(matched, "++++++-");
    // The range after the first six nodes holds only the mark "@", and `at` still accepts it,
    // because it goes by the node's text.
    EXPECT_TRUE(structure::plain::at(Range(tree).after(structure::test::topLevel(tree, 0, 6)))
                    .isSet());

    // On an empty range the single-run matchers fail, while the Leaves step succeeds with an empty
    // range.
    LeafTestTree empty;
    EXPECT_FALSE(structure::plain::atoms(Range(empty)).isSet());
    EXPECT_FALSE(structure::plain::impl::Leaf()(Range(empty)).isSet());
    const Result nothing = structure::plain::impl::Leaves()(Range(empty));
    ASSERT_TRUE(nothing.isSet());
    EXPECT_TRUE(nothing.value().empty());

    // The leaf step empties a text whose key was already computed: the key
    // goes with it.
    LeafTestTree keyed;
    build(keyed, "alpha\"word\"");
    keyed.firstChild->value.setKey(5);
    structure::plain::impl::Leaf()(Range(keyed));
    EXPECT_EQ(dump(keyed), "alpha");
    EXPECT_EQ(keyed.firstChild->value.key(), 0u);

    const char symbols[] = "+.-:/@;?#&=_[]";
    const structure::tree::IsChar matchers[] = {
        structure::plain::plus,          structure::plain::period,
        structure::plain::hyphen,        structure::plain::colon,
        structure::plain::slash,         structure::plain::at,
        structure::plain::semicolon,     structure::plain::question_mark,
        structure::plain::hash,          structure::plain::ampersand,
        structure::plain::equals_sign,   structure::plain::underscore,
        structure::plain::open_bracket,  structure::plain::close_bracket};
    LeafTestTree symbolTree;
    structure::plain::tokenize(symbolTree, std::string(symbols));
    Range rest(symbolTree);
    // Each symbol tokenises to its own node, in the order of the string. Matcher i must accept
    // node i, so the two arrays have to stay in step.
    for (const structure::tree::IsChar& matcher : matchers) {
        EXPECT_TRUE(matcher(rest).isSet()) << rest.first()->value.text();
        rest.consume();
    }
}
