#include "libstructure/plain/Leaves.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Leaf.h"
#include "libstructure/plain/Merge.h"
#include "libstructure/tree/Any.h"
#include "libstructure/tree/Before.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/Compose.h"
#include "libstructure/tree/HasType.h"
#include "libstructure/tree/Plus.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

namespace {

using tree::Any;
using tree::Before;
using tree::Choice;
using tree::Compose;
using tree::HasType;
using tree::Plus;

// A run of tokens, each reduced, then merged, breaks stepped over; or any
// other node, stepped over.
typedef Compose<Plus<Atoms>, Choice<Plus<Leaf>, Before>> ReducedRun;
typedef Choice<Plus<Choice<HasType, Merge>>, Before> MergedRun;

constexpr Plus<Choice<Compose<ReducedRun, MergedRun>, Any>>
    leavesGrammar(Choice<Compose<ReducedRun, MergedRun>, Any>(
        Compose<ReducedRun, MergedRun>(ReducedRun(), MergedRun(Plus<Choice<HasType, Merge>>(
                                                         {HasType(linebreak), Merge()})))));

} // namespace

tree::Result Leaves::operator()(const tree::Range& range) const
{
    const tree::Result reduced = leavesGrammar(range);
    return reduced.isSet() ? reduced : tree::Result(range.start());
}

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
