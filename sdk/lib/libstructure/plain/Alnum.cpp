/*
 * Recognises words that mix letters and digits with a constexpr grammar built from tree
 * combinators, and rewrites each match into one ALNUM node.
 */
#include "libstructure/plain/Alnum.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/tree/Before.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/EraseAll.h"
#include "libstructure/tree/HasType.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/Node.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Sequence.h"

namespace tamrix {
namespace structure {
namespace plain {

const NodeType ALNUM("ALNUM");

namespace alnum {

namespace {

using tree::Before;
using tree::Choice;
using tree::HasType;
using tree::Plus;
using tree::Sequence;

// One or more tokens of one type, followed by exactly one token of another.
typedef Sequence<Plus<HasType>, HasType> RunThenOther;

// Letters then a digit, or digits then a letter; then any further letters
// and digits.
constexpr Sequence<Choice<RunThenOther, RunThenOther>, Choice<Plus<Choice<HasType, HasType>>, Before>>
    mixedWord({RunThenOther(Plus<HasType>(HasType(alpha)), HasType(digit)),
               RunThenOther(Plus<HasType>(HasType(digit)), HasType(alpha))},
              {Plus<Choice<HasType, HasType>>({HasType(alpha), HasType(digit)}), Before()});

} // namespace

tree::Result Match::operator()(const tree::Range& range) const
{
    // For ALPHA DIGIT ALPHA, the first branch takes ALPHA then DIGIT and the Plus takes the last
    // ALPHA; for DIGIT ALPHA, the first branch fails on DIGIT and the second one matches, with
    // Before as the alternative when no letter or digit follows.
    return mixedWord(range);
}

tree::Result Edit::operator()(const tree::Range& range) const
{
    // The matched tokens are erased rather than moved below the new node, so ALNUM keeps only the
    // kind of the word.
    const tree::Range place = tree::EraseAll()(range).value();
    return tree::Insert(Node(ALNUM))(place);
}

} // namespace alnum
} // namespace plain
} // namespace structure
} // namespace tamrix
