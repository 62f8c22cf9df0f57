#include "libstructure/plain/Leaf.h"

#include "libstructure/plain/Alnum.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/Compose.h"
#include "libstructure/tree/Erase.h"
#include "libstructure/tree/HasType.h"
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

namespace {

using tree::Choice;
using tree::Compose;
using tree::HasType;

constexpr Choice<HasType, Choice<Compose<HasType, tree::Erase>, Compose<alnum::Match, alnum::Edit>>>
    leafEdits(HasType(punct), {Compose<HasType, tree::Erase>(HasType(blank)), {}});

} // namespace

tree::Result Leaf::operator()(const tree::Range& range) const
{
    const tree::Result edited = leafEdits(range);
    if (edited.isSet())
        return edited;
    tree::Range::node_type* node = range.first();
    if (!node)
        return edited;
    // A new value rather than a shorter text: a key cached from the old
    // text would no longer be the node's.
    node->value = Node(node->value.type());
    return range.single(node);
}

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
