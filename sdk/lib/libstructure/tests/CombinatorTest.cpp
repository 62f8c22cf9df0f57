// The tree grammar combinators, each on small ranges of hand-built trees:
// what they match, what they edit, and where reading goes on after an edit,
// forward and reversed.
#include "TreeText.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/tree/And.h"
#include "libstructure/tree/Any.h"
#include "libstructure/tree/Before.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/Compose.h"
#include "libstructure/tree/Concatenate.h"
#include "libstructure/tree/Erase.h"
#include "libstructure/tree/EraseAll.h"
#include "libstructure/tree/HasType.h"
#include "libstructure/tree/HasValueC.h"
#include "libstructure/tree/Identity.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/IsChar.h"
#include "libstructure/tree/Lookback.h"
#include "libstructure/tree/Not.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Push.h"
#include "libstructure/tree/Reverse.h"
#include "libstructure/tree/Search.h"
#include "libstructure/tree/Sequence.h"
#include "libstructure/tree/Transform.h"
#include "libstructure/tree/Until.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tamrix;
using namespace tamrix::structure::tree;
using structure::Node;
using structure::test::build;
using structure::test::dump;

namespace {

typedef base::Tree<Node> GrammarTestTree;
// Erases the element's type, so cases with different combinator types share one table.
typedef std::function<Result(const Range&)> Grammar;

// One case: an input tree in the text form that build reads and dump writes (an optional type
// name, an optional quoted text, children in parentheses), the element to run, and what it should
// answer and leave behind.
struct GrammarCase {
    const char* name;
    const char* input;
    Grammar grammar;
    // The whole tree as the range, read backwards.
    bool reversed;
    // "-" for no match.
    const char* result;
    // The tree afterwards; null when unchanged.
    const char* tree;
};

// Runs each case on a fresh tree with the whole top level as the range and checks three things:
// the answered range as dump writes it, or "-" when nothing matched; that the answer keeps the
// reading direction it was given; and the tree afterwards, compared with the input when the case
// expects no change.
void runCases(const GrammarCase* begin, const GrammarCase* end)
{
    for (const GrammarCase* c = begin; c != end; ++c) {
        GrammarTestTree tree;
        build(tree, c->input);
        const Range all(tree);
        // Reversing the whole range makes the element read from the last top-level node back to
        // the first.
        const Result result = c->grammar(c->reversed ? all.reverse() : all);
        EXPECT_EQ(result.isSet() ? dump(result.value()) : std::string("-"), c->result) << c->name;
        if (result.isSet()) {
            // Checked only on a match, since an unset Result has no range.
            EXPECT_EQ(result.value().isReversed(), c->reversed) << c->name;
        }
        EXPECT_EQ(dump(tree), c->tree ? c->tree : c->input) << c->name;
    }
}

// Wraps a range in one WRAP node. The extra parentheses make this a variable and not a function
// declaration.
const Insert wrapper((Node(structure::test::WRAP)));

template <class M>
Grammar grammar(const M& m)
{
    // The element is copied into the lambda, so the Grammar owns it and the case does not depend
    // on a temporary.
    return [m](const Range& r) { return m(r); };
}

} // namespace

// The Push rows show its shape: the first node's old children move out before it and the rest of
// the range moves into it, so mark"X"("x1" "x2") "Y" "Z" becomes "x1" "x2" mark"X"("Y" "Z"). With
// no node after it, nothing changes.
TEST(CombinatorTest, ElementsOnSmallRanges)
{
    const HasType alphaType(structure::plain::alpha);
    // Cases worth tracing: "Search, reversed" reads from the end, so of the two ":" it answers the
    // later one, with its child. "Search tries the empty rest" succeeds because Not<Any> matches
    // only where nothing is left, giving an empty answer at the end. "Concatenate, reversed" joins
    // texts in reverse order, each node's text before its children's, so "a"("b"("x" "y") "c") "d"
    // gives "dacbyx".
    const GrammarCase cases[] = {
        {"Any", "\"a\" \"b\"", grammar(Any()), false, "\"a\"", nullptr},
        {"Any, reversed", "\"a\" \"b\"", grammar(Any()), true, "\"b\"", nullptr},
        {"Any on nothing", "", grammar(Any()), false, "-", nullptr},
        {"IsChar", "alpha\"[\" \"1\"", grammar(IsChar('[')), false, "alpha\"[\"", nullptr},
        {"IsChar wants one byte", "\"[[\"", grammar(IsChar('[')), false, "-", nullptr},
        {"HasValueC", "\"www\" \"x\"", grammar(HasValueC("www")), false, "\"www\"", nullptr},
        {"HasValueC is case-sensitive", "\"WWW\"", grammar(HasValueC("www")), false, "-", nullptr},
        {"HasValueC wants the whole text", "\"wwww\"", grammar(HasValueC("www")), false, "-",
         nullptr},
        {"Identity", "\"a\" \"b\"", grammar(Identity()), false, "\"a\" \"b\"", nullptr},
        {"Before", "\"a\" \"b\"", grammar(Before()), false, "", nullptr},
        {"Sequence", "\"[\" \"1\" \"]\"", grammar(Sequence<IsChar, Identity>(IsChar('['))), false,
         "\"[\" \"1\" \"]\"", nullptr},
        {"Sequence, first fails", "\"1\" \"]\"", grammar(Sequence<IsChar, Identity>(IsChar('['))),
         false, "-", nullptr},
        {"Sequence, reversed", "\"1\" \"]\"",
         grammar(Sequence<IsChar, IsChar>(IsChar(']'), IsChar('1'))), true, "\"1\" \"]\"",
         nullptr},
        {"Sequence erasing a closing bracket", "\"1\" \".\" \"2\" \"]\"",
         grammar(Sequence<Until<Reverse<IsChar>>, Erase>(Reverse<IsChar>(IsChar(']')))), false,
         "\"1\" \".\" \"2\"", "\"1\" \".\" \"2\""},
        {"Sequence without a closing bracket", "\"1\" \"2\"",
         grammar(Sequence<Until<Reverse<IsChar>>, Erase>(Reverse<IsChar>(IsChar(']')))), false,
         "\"1\" \"2\"", nullptr},
        {"Plus", "alpha\"a\" alpha\"b\" digit\"1\"", grammar(Plus<HasType>(alphaType)), false,
         "alpha\"a\" alpha\"b\"", nullptr},
        {"Plus, no first match", "digit\"1\" alpha\"a\"", grammar(Plus<HasType>(alphaType)),
         false, "-", nullptr},
        {"Choice of Before on nothing", "", grammar(Choice<HasType, Before>(alphaType)), false, "",
         nullptr},
        {"Search", "\"a\" \"b\" \":\" \"c\"", grammar(Search<IsChar>(IsChar(':'))), false, "\":\"",
         nullptr},
        {"Search, reversed", "\":\" \"b\" \":\"(\"x\") \"c\"", grammar(Search<IsChar>(IsChar(':'))),
         true, "\":\"(\"x\")", nullptr},
        {"Search finds nothing", "\"a\"", grammar(Search<IsChar>(IsChar(':'))), false, "-",
         nullptr},
        {"Search tries the empty rest", "\"a\" \"b\"", grammar(Search<Not<Any>>()), false, "",
         nullptr},
        {"Not", "\"a\"", grammar(Compose<Not<IsChar>, Any>(IsChar('b'))), false, "\"a\"", nullptr},
        {"Not of a match", "\"b\"", grammar(Compose<Not<IsChar>, Any>(IsChar('b'))), false, "-",
         nullptr},
        {"And takes nothing", "\"a\" \"b\"", grammar(And<IsChar>(IsChar('a'))), false,
         "\"a\" \"b\"", nullptr},
        {"Reverse tests the last node", "\"a\" \"]\"", grammar(Reverse<IsChar>(IsChar(']'))),
         false, "\"]\"", nullptr},
        {"Until without a match", "\"a\" \"b\"", grammar(Until<IsChar>(IsChar(':'))), false,
         "\"a\" \"b\"", nullptr},
        {"Until, reversed", "\"a\" \":\" \"b\"", grammar(Until<Search<IsChar>>(IsChar(':'))),
         true, "\"b\"", nullptr},
        {"Lookback", "\"x\" \"a\" \":\"", grammar(Lookback<IsChar, Search<IsChar>>(
                                                    IsChar('a'), Search<IsChar>(IsChar(':')))),
         false, "\"a\" \":\"", nullptr},
        {"Lookback goes on after a failed look", "\"a\" \":\" \"x\" \":\" \"b\"",
         grammar(Lookback<IsChar, Search<IsChar>>(IsChar('x'), Search<IsChar>(IsChar(':')))),
         false, "\"x\" \":\"", nullptr},
        {"Lookback, reversed", "\":\" \"x\" \":\" \"a\"",
         grammar(Lookback<IsChar, Search<IsChar>>(IsChar('x'), Search<IsChar>(IsChar(':')))),
         true, "\":\" \"x\"", nullptr},
        {"Lookback never matches", "\"a\" \":\"",
         grammar(Lookback<IsChar, Search<IsChar>>(IsChar('x'), Search<IsChar>(IsChar(':')))),
         false, "-", nullptr},
        {"EraseAll then Insert", "\"a\"(\"a1\") \"b\"(\"b1\")",
         grammar(Compose<EraseAll, Insert>(EraseAll(), wrapper)), false, "wrap", "wrap"},
        {"Concatenate", "\"a\"(\"b\" \"c\") \"d\"",
         grammar(Concatenate(&structure::test::MARK)), false, "mark\"abcd\"", "mark\"abcd\""},
        {"Concatenate, reversed", "\"a\"(\"b\"(\"x\" \"y\") \"c\") \"d\"",
         grammar(Concatenate(&structure::test::MARK)), true, "mark\"dacbyx\"", "mark\"dacbyx\""},
        {"Push", "mark\"X\"(\"x1\" \"x2\") \"Y\" \"Z\"", grammar(Push()), false,
         "\"x1\" \"x2\" mark\"X\"(\"Y\" \"Z\")", "\"x1\" \"x2\" mark\"X\"(\"Y\" \"Z\")"},
        {"Push, reversed", "\"Y\" mark\"X\"(\"x1\")", grammar(Push()), true,
         "mark\"X\"(\"Y\") \"x1\"", "mark\"X\"(\"Y\") \"x1\""},
        {"Push of a childless node", "mark\"X\" \"Y\"", grammar(Push()), false,
         "mark\"X\"(\"Y\")", "mark\"X\"(\"Y\")"},
        {"Push of one node", "mark\"X\"(\"x1\")", grammar(Push()), false, "mark\"X\"(\"x1\")",
         nullptr},
    };
    // The count sizeof cases / sizeof cases[0] makes every row added to the table run without
    // another change.
    runCases(cases, cases + sizeof cases / sizeof cases[0]);
}

// Concatenate keeps at most 1024 bytes of the joined text: the node's 1000 "a" and then only the
// first 24 of the child's 100 "b". Push must move the nodes without losing the key set on the node
// it fills.
TEST(CombinatorTest, ConcatenateCutsAtTheTextLimitAndPushKeepsTheKey)
{
    GrammarTestTree tree;
    build(tree, "\"" + std::string(1000, 'a') + "\"(\"" + std::string(100, 'b') + "\")");
    const Range joined = Concatenate(&structure::test::MARK)(Range(tree)).value();
    EXPECT_EQ(joined.first()->value.text(), std::string(1000, 'a') + std::string(24, 'b'));

    GrammarTestTree pushed;
    build(pushed, "mark\"X\" \"Y\"");
    pushed.firstChild->value.setKey(42);
    Push()(Range(pushed));
    EXPECT_EQ(pushed.firstChild->value.key(), 42u);
    EXPECT_EQ(dump(pushed), "mark\"X\"(\"Y\")");
}

// Elements that remove nodes, repeated or searched, on ranges whose first
// node in document order is among the removed: reading must end at the
// range's edge, not at a node that is gone.
TEST(CombinatorTest, ReadingGoesOnAfterRemovingEdits)
{
    // DropBlank matches one " " node and erases it. keepLetters repeats dropping a blank or taking
    // an "a", so its answer holds only the kept nodes. Example: " " "a" " " "a" " " "b" answers
    // "a" "a" and leaves "a" "a" "b", because "b" stops the repetition.
    typedef Compose<IsChar, Erase> DropBlank;
    const Plus<Choice<DropBlank, IsChar>> keepLetters(
        Choice<DropBlank, IsChar>(DropBlank(IsChar(' ')), IsChar('a')));
    // Erases every " " node of the range, each one found by Search.
    const Transform<Search<IsChar>, Erase> dropBlanks((Search<IsChar>(IsChar(' '))));
    // "Plus of removals only" answers an empty range and leaves an empty tree, since every node
    // was a blank.
    const GrammarCase cases[] = {
        {"Plus over removals", "\" \" \"a\" \" \" \"a\" \" \" \"b\"", grammar(keepLetters), false,
         "\"a\" \"a\"", "\"a\" \"a\" \"b\""},
        {"Plus over removals, reversed", "\" \" \"a\" \" \" \"a\" \" \"", grammar(keepLetters),
         true, "\"a\" \"a\"", "\"a\" \"a\""},
        {"Plus of removals only, reversed", "\" \" \" \"", grammar(keepLetters), true, "", ""},
        {"Transform removing the first node, reversed", "\" \" \"a\" \" \"", grammar(dropBlanks),
         true, "\"a\"", "\"a\""},
        {"Transform removing everything", "\" \" \" \"", grammar(dropBlanks), false, "", ""},
        {"Sequence removing the first node, reversed", "\" \" \"a\"",
         grammar(Sequence<IsChar, DropBlank>(IsChar('a'), DropBlank(IsChar(' ')))), true, "\"a\"",
         "\"a\""},
    };
    runCases(cases, cases + sizeof cases / sizeof cases[0]);
}

TEST(CombinatorTest, TransformDescendsIntoSkippedNodesOnly)
{
    // Wrapping what it found must not make the transform find it again
    // inside the wrapper.
    const Transform<Search<IsChar>, Insert> wrapA(Search<IsChar>(IsChar('a')), wrapper);
    // Transform descends into the nodes its search passes over. In the forward case it wraps the
    // "a" inside each mark, including the nested one, and the child of "b", while a wrapped "a" is
    // not entered again. "nothing found" and "empty" leave the tree and answer the range itself.
    const GrammarCase cases[] = {
        {"forward", "mark(\"a\" mark(\"a\")) \"a\" \"b\"(\"a\") \"a\"", grammar(wrapA), false,
         "mark(wrap(\"a\") mark(wrap(\"a\"))) wrap(\"a\") \"b\"(wrap(\"a\")) wrap(\"a\")",
         "mark(wrap(\"a\") mark(wrap(\"a\"))) wrap(\"a\") \"b\"(wrap(\"a\")) wrap(\"a\")"},
        {"reversed", "\"a\" mark(\"b\" \"a\") \"a\" \"c\"", grammar(wrapA), true,
         "wrap(\"a\") mark(\"b\" wrap(\"a\")) wrap(\"a\") \"c\"",
         "wrap(\"a\") mark(\"b\" wrap(\"a\")) wrap(\"a\") \"c\""},
        {"nothing found", "mark(\"b\")", grammar(wrapA), false, "mark(\"b\")", nullptr},
        {"empty", "", grammar(wrapA), false, "", nullptr},
    };
    runCases(cases, cases + sizeof cases / sizeof cases[0]);

    // A transform over a part of the children leaves the others alone.
    GrammarTestTree tree;
    // Three "a" side by side. topLevel picks the middle one as the range, and only that one is
    // wrapped, as the dumps below show.
    build(tree, "\"a\" \"a\" \"a\"");
    const Result middle = wrapA(structure::test::topLevel(tree, 1, 1));
    EXPECT_EQ(dump(middle.value()), "wrap(\"a\")");
    EXPECT_EQ(dump(tree), "\"a\" wrap(\"a\") \"a\"");
}
