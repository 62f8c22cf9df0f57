/*
 * Defines the six token types and one matcher that accepts a node of any of them.
 */
#include "libstructure/plain/Atoms.h"

#include "libstructure/tree/Choice.h"
#include "libstructure/tree/HasType.h"

namespace tamrix {
namespace structure {
namespace plain {

const NodeType BLANK("BLANK");
const NodeType ALPHA("ALPHA");
const NodeType DIGIT("DIGIT");
const NodeType BREAK("BREAK");
const NodeType PUNCT("PUNCT");
const NodeType OTHER("OTHER");

namespace {

using tree::Choice;
using tree::HasType;

// The nested two-way choices try blank, alpha, digit, linebreak, punct and other in turn; any
// other node type, such as ALNUM, is no match.
constexpr Choice<HasType, Choice<HasType, Choice<HasType, Choice<HasType, Choice<HasType, HasType>>>>>
    anyToken(HasType(blank),
             {HasType(alpha),
              {HasType(digit), {HasType(linebreak), {HasType(punct), HasType(other)}}}});

} // namespace

tree::Result Atoms::operator()(const tree::Range& range) const
{
    return anyToken(range);
}

} // namespace plain
} // namespace structure
} // namespace tamrix
